#include "FittedMessageBox.h"
#include "ProgramResources.h"
#include "TARNAdmin.h"
#include "TARNAdminApp.h"

#include <QDebug>
#include <QSslSocket>
#include <QtCrypto>

using Kalvex::FittedMessageBox;

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCA::Initializer cryptoInit;
    TARNCommon::registerProgramResources();
    // The deployment file is found in the program's configuration folder, which these name;
    // the application object reads it while it is being built.
    QCoreApplication::setOrganizationName(QStringLiteral("Vornholm"));
    QCoreApplication::setApplicationName(QStringLiteral("TARNAdmin"));

    TARNAdminApp app(argc, argv);
    if (!QSslSocket::supportsSsl()) {
        FittedMessageBox::critical(nullptr, QObject::tr("SSL Not Enabled"),
                                   QObject::tr("SSL isn't properly set up.  You can't run without SSL."),
                                   QMessageBox::Ok);
        // One line each, the value right after the label (no added blank, no quotes).
        qDebug().noquote() << QStringLiteral("At compile time: ")
                                  + QString::number(QSslSocket::sslLibraryBuildVersionNumber());
        qDebug().noquote() << QStringLiteral("At compile time: ")
                                  + QSslSocket::sslLibraryBuildVersionString();
        qDebug().noquote() << QStringLiteral("At run time: ")
                                  + QString::number(QSslSocket::sslLibraryVersionNumber());
        qDebug().noquote() << QStringLiteral("At run time: ") + QSslSocket::sslLibraryVersionString();
        return 0;
    }

    TARNAdmin window;
    window.show();
    return app.exec();
}
