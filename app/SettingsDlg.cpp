#include "SettingsDlg.h"
#include "ui_SettingsDlg.h"

#include "DeploymentConfig.h"
#include "TARNServer.h"

SettingsDlg::SettingsDlg(QWidget *parent) : QDialog(parent), ui(new Ui::SettingsDlg)
{
    ui->setupUi(this);
    shownHost = TARNServer::apiServer();
    ui->lineEditAPIEndpoint->setText(shownHost);
}

SettingsDlg::~SettingsDlg()
{
    delete ui;
}

void SettingsDlg::accept()
{
    // A host left as shown stays as it was: the deployment's, while the user chose none, so
    // that a later deployment file's host is followed.
    if (ui->lineEditAPIEndpoint->text() != shownHost)
        TARNServer::setApiServer(ui->lineEditAPIEndpoint->text());
    QDialog::accept();
}

void SettingsDlg::on_pushButtonLive_clicked()
{
    ui->lineEditAPIEndpoint->setText(DeploymentConfig::instance().value(QStringLiteral("api/defaultHost")));
}

void SettingsDlg::on_pushButtonStaging_clicked()
{
    ui->lineEditAPIEndpoint->setText(DeploymentConfig::instance().value(QStringLiteral("api/stagingHost")));
}

void SettingsDlg::on_pushButtonConveyor_clicked()
{
    ui->lineEditAPIEndpoint->setText(DeploymentConfig::instance().value(QStringLiteral("api/conveyorHost")));
}

void SettingsDlg::on_pushButtonLocalhost_clicked()
{
    ui->lineEditAPIEndpoint->setText(QStringLiteral("localhost:7161"));
}
