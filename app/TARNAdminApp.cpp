#include "TARNAdminApp.h"

#include "DeploymentConfig.h"
#include "ProgramInfo.h"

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
}

TARNAdminApp::~TARNAdminApp()
{
    unregisterEditorResources();
}

TARNAdminApp *TARNAdminApp::instance()
{
    return qobject_cast<TARNAdminApp *>(QCoreApplication::instance());
}
