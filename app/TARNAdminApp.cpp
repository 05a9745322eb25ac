/*
 * Builds the application object: deployment settings supply the mail key and addresses handed to
 * the base class, then the constructor body registers the editors' resources, names the
 * application and applies the configured CA. The destructor undoes the resource registration.
 */
#include "TARNAdminApp.h"

#include "ConfiguredCaTrust.h"
#include "DeploymentConfig.h"
#include "ProgramInfo.h"

#include <QDebug>

// Q_INIT_RESOURCE and Q_CLEANUP_RESOURCE must be used outside any namespace.
static void registerEditorResources()
{
    Q_INIT_RESOURCE(HtmlEditor);
    Q_INIT_RESOURCE(Campaigns);
    Q_INIT_RESOURCE(MRichTextEditor);
}

static void unregisterEditorResources()
{
    Q_CLEANUP_RESOURCE(HtmlEditor);
    Q_CLEANUP_RESOURCE(Campaigns);
    Q_CLEANUP_RESOURCE(MRichTextEditor);
}

// These arguments are evaluated before the base is constructed, so DeploymentConfig is read while
// this application object does not exist yet.
TARNAdminApp::TARNAdminApp(int &argc, char **argv)
    : Kalvex::QtApplication(argc, argv, QStringLiteral("TARN Admin"),
                            DeploymentConfig::instance().secureValue(QStringLiteral("sendgrid/programKey")),
                            QStringLiteral("TARN Admin"),
                            DeploymentConfig::instance().value(QStringLiteral("sendgrid/senderAddress")),
                            QStringLiteral("TARN Admin System"),
                            DeploymentConfig::instance().value(QStringLiteral("sendgrid/logAddress")),
                            QStringLiteral("TARN Admin Logs"), QString(), QString())
{
    registerEditorResources();
    setApplicationName(ProgramInfo::applicationName());
    setOrganizationName(ProgramInfo::organisationName());
    // Before any HTTPS call: a private CA named by the deployment is trusted from the start.
    QString caError;
    // A failure is logged as a warning and does not stop construction.
    if (!ConfiguredCaTrust::apply(&caError))
        qWarning().noquote() << caError;
}

TARNAdminApp::~TARNAdminApp()
{
    unregisterEditorResources();
}

TARNAdminApp *TARNAdminApp::instance()
{
    // Null when no application object exists or it is of another class.
    return qobject_cast<TARNAdminApp *>(QCoreApplication::instance());
}
