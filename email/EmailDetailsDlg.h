#pragma once

#include "ReadBackForm.h"

#include <QDialog>
#include <QJsonValue>
#include <QMap>
#include <QString>

class QLineEdit;

namespace Ui {
class EmailDetailsDlg;
}

// Edits the booking e-mail settings that the API server keeps for one venue's booking site,
// and looks after the e-mail service's dynamic templates that those settings name.
class EmailDetailsDlg : public QDialog
{
    Q_OBJECT

public:
    EmailDetailsDlg(int venueDbId, const QString &venueName, int bookingSiteUniqueId,
                    QWidget *parent = nullptr);
    ~EmailDetailsDlg() override;

    // True once the settings were read from the server; the opener shows the dialog only then.
    bool settingsLoaded = false;
    // True while an editor holds text that has not been saved.
    bool settingsEdited = false;

    // The editor of a setting row, or null.
    QLineEdit *settingEditor(const QString &settingName) const;

    // Posts every setting back to the server; true when the server took them.
    [[nodiscard]] bool saveSettings();

    // The operations of a template row's four buttons, for the row of that setting.
    void createTemplate(const QString &settingName);
    void openTemplate(const QString &settingName);
    void deleteTemplate(const QString &settingName);
    void sendTestEmail(const QString &settingName);

public slots:
    // Saves, and closes only when the save went through.
    void accept() override;
    // Asks about unsaved changes before closing.
    void reject() override;

private:
    [[nodiscard]] bool loadSettings();
    // A row for a setting: value is its text as shown, stored what the server sent.
    void addSettingRow(const QString &name, const QString &value, const QJsonValue &stored,
                       QMap<QString, QLineEdit *> &editorsByTemplateId);
    void checkTemplates(const QMap<QString, QLineEdit *> &editorsByTemplateId);
    void showBusy(const QString &text);
    void hideBusy();

    Ui::EmailDetailsDlg *ui;
    int venueDbId;
    int bookingSiteUniqueId;
    QString venueName;
    QMap<QString, QLineEdit *> settingEditors;
    // The settings as read, given back to the save until the user changes them.
    Kalvex::ReadBackForm storedFields;
};
