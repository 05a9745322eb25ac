#include "DeploymentConfig.h"
#include "ProgramInfo.h"

#include <QApplication>
#include <QLabel>
#include <QtCrypto>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCA::Initializer cryptoInit;
    QApplication app(argc, argv);
    app.setApplicationName(ProgramInfo::applicationName());
    app.setOrganizationName(ProgramInfo::organisationName());
    DeploymentConfig::instance();

    // The main window arrives with the application shell; until then the program shows
    // which build and configuration it runs with.
    QLabel window(QStringLiteral("%1 %2\nConfiguration: %3")
                      .arg(ProgramInfo::applicationName(), ProgramInfo::version(),
                           DeploymentConfig::defaultPath()));
    window.setWindowTitle(ProgramInfo::applicationName());
    window.setMargin(24);
    window.show();
    return app.exec();
}
