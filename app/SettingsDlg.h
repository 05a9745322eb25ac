#pragma once

#include <QDialog>

namespace Ui {
class SettingsDlg;
}

// Chooses the API server host (setting "api-server"), with presets for the usual servers. OK
// stores the host only when the user changed it.
class SettingsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit SettingsDlg(QWidget *parent = nullptr);
    ~SettingsDlg() override;

public slots:
    void accept() override;

private slots:
    void on_pushButtonLive_clicked();
    void on_pushButtonStaging_clicked();
    void on_pushButtonConveyor_clicked();
    void on_pushButtonLocalhost_clicked();

private:
    Ui::SettingsDlg *ui;
    // The host as the dialog showed it when it opened.
    QString shownHost;
};
