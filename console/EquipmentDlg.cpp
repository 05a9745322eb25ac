#include "EquipmentDlg.h"
#include "ui_EquipmentDlg.h"

#include "ConsoleTrainingDocumentDlg.h"
#include "DatabaseStatement.h"
#include "EnteredKey.h"
#include "FittedMessageBox.h"
#include "ReadFailure.h"
#include "SqlHelpers.h"
#include "TARNConsoleDB_Public.h"
#include "WindowSettings.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const char *const SettingsGroup = "EquipmentDlg";

struct CatalogueEntry
{
    QString code;
    QString name;
};

} // namespace

EquipmentDlg::EquipmentDlg(TARNConsoleDB_Public *consoleDb, QWidget *parent)
    : QDialog(parent), ui(new Ui::EquipmentDlg), consoleDb(consoleDb)
{
    ui->setupUi(this);
    ui->comboBoxEquipmentType->addItems({QStringLiteral("Castle"), QStringLiteral("Castle-Addon"),
                                         QStringLiteral("Blower"), QStringLiteral("Cooler"),
                                         QStringLiteral("Comms"), QStringLiteral("Other")});
    ui->comboBoxEquipmentType->setCurrentIndex(0);
    Kalvex::WindowSettings(QLatin1String(SettingsGroup)).restoreWindowGeometry(this);
}

EquipmentDlg::~EquipmentDlg()
{
    Kalvex::WindowSettings(QLatin1String(SettingsGroup)).saveWindowGeometry(this);
    delete ui;
}

void EquipmentDlg::accept()
{
    // The code is what the consoles and the documents find an item by, and the name is kept
    // as unique as the code: neither is taken empty or with the spaces typed around it.
    const QString code = Kalvex::EnteredKey::take(ui->lineEditEquipmentCode->text(), tr("Equipment Code"),
                                                  ui->lineEditEquipmentCode);
    if (code.isEmpty())
        return;
    const QString name = Kalvex::EnteredKey::take(ui->lineEditEquipmentName->text(), tr("Equipment Name"),
                                                  ui->lineEditEquipmentName);
    if (name.isEmpty())
        return;

    QSqlQuery catalogue = DatabaseStatement::on(consoleDb->db);
    catalogue.prepare(buildSelectStatement({QStringLiteral("equipmentCode"), QStringLiteral("equipmentName")},
                                           {QStringLiteral("Equipment")}, {}, {}, {}));
    if (!catalogue.exec()) {
        // Without the catalogue no code or name can be checked, so nothing is added.
        TARNCommon::showReadFailure(
            nullptr, tr("Checking Error"), tr("The equipment catalogue"),
            tr("Couldn't check equipment.\n%1\n\n%2")
                .arg(consoleDb->withoutConnectionValues(catalogue.lastError().text()),
                     executedQueryText(catalogue)));
        return;
    }

    const QString type = ui->comboBoxEquipmentType->currentText();
    QList<CatalogueEntry> entries;
    while (catalogue.next())
        entries.append({catalogue.value(0).toString(), catalogue.value(1).toString()});

    // The first row that matches decides which refusal is shown.
    for (const CatalogueEntry &entry : qAsConst(entries)) {
        if (entry.code.toLower() == code.toLower()) {
            Kalvex::FittedMessageBox::warning(
                nullptr, tr("Code Exists"),
                tr("The equipment code already exists in the database!  Cancelling."));
            return;
        }
        if (entry.name.toLower() == name.toLower()) {
            Kalvex::FittedMessageBox::warning(
                nullptr, tr("Name Exists"),
                tr("The equipment name already exists in the database!  Cancelling."));
            return;
        }
    }

    if (type == QLatin1String("Castle-Addon")) {
        bool followsRule = false;
        for (const CatalogueEntry &entry : qAsConst(entries))
            followsRule |= QStringLiteral("%1-A").arg(entry.code) == code;
        if (!followsRule
            && Kalvex::FittedMessageBox::showBox(
                   nullptr, QMessageBox::Question, tr("Invalid Equipment Code"),
                   tr("When adding a <b>Castle Addon</b>, it is usual to give it the same code as "
                      "the original castle, but with a <b>-A</b> after it.  This will group the "
                      "Addon with the original castle when doing a Setup Inspection.  Continue "
                      "anyway with this (possibly invalid) code?"),
                   QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::No, Qt::RichText)
                   != QMessageBox::Yes)
            return;
    }

    QSqlQuery insert = DatabaseStatement::on(consoleDb->db);
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                       .arg(QStringLiteral("Equipment"), QStringLiteral("equipmentCode"),
                            QStringLiteral("equipmentName"), QStringLiteral("equipmentType")));
    insert.addBindValue(code);
    insert.addBindValue(name);
    insert.addBindValue(type);
    if (!insert.exec()) {
        // The statement as sent is long: it stands in the details.
        Kalvex::FittedMessageBox::showBox(
            nullptr, QMessageBox::Warning, tr("Insert Error"),
            tr("Couldn't add equipment.\n%1")
                .arg(consoleDb->withoutConnectionValues(insert.lastError().text())),
            executedQueryText(insert), QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
        return;
    }

    if (Kalvex::FittedMessageBox::information(nullptr, tr("Added"),
                                 tr("New Equipment Added.  Add training documents too?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes) {
        ConsoleTrainingDocumentDlg training(code, name, type, nullptr);
        training.exec();
    }
    QDialog::accept();
}
