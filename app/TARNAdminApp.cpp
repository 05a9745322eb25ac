#include "TARNAdminApp.h"

#include "DeploymentConfig.h"
#include "ProgramInfo.h"

TARNAdminApp::TARNAdminApp(int &argc, char **argv)
    : Kalvex::QtApplication(argc, argv, QStringLiteral("TARN Admin"),
                            DeploymentConfig::instance().secureValue(QStringLiteral("sendgrid/programKey")),
                            QStringLiteral("TARN Admin"),
                            DeploymentConfig::instance().value(QStringLiteral("sendgrid/senderAddress")),
                            QStringLiteral("TARN Admin System"),
                            DeploymentConfig::instance().value(QStringLiteral("sendgrid/logAddress")),
                            QStringLiteral("TARN Admin Logs"), QString(), QString())
{
    setApplicationName(ProgramInfo::applicationName());
    setOrganizationName(ProgramInfo::organisationName());
}

TARNAdminApp::~TARNAdminApp() = default;

TARNAdminApp *TARNAdminApp::instance()
{
    return qobject_cast<TARNAdminApp *>(QCoreApplication::instance());
}
