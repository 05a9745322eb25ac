#include "EquipmentDlg.h"
#include "ui_EquipmentDlg.h"

#include "ConsoleTrainingDocumentDlg.h"
#include "DatabaseStatement.h"
#include "EarlierSaveBox.h"
#include "EnteredKey.h"
#include "FittedMessageBox.h"
#include "ReadFailure.h"
#include "RecordWrite.h"
#include "SqlHelpers.h"
#include "TARNConsoleDB_Public.h"
#include "WindowSettings.h"
#include "WriteAttemptTable.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const char *const SettingsGroup = "EquipmentDlg";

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

bool EquipmentDlg::readCatalogue(QList<CatalogueEntry> *entries, QString *failure) const
{
    QSqlQuery catalogue = DatabaseStatement::on(consoleDb->db);
    catalogue.prepare(buildSelectStatement({QStringLiteral("equipmentCode"), QStringLiteral("equipmentName")},
                                           {QStringLiteral("Equipment")}, {}, {}, {}));
    if (!catalogue.exec()) {
        *failure = tr("Couldn't check equipment.\n%1\n\n%2")
                       .arg(consoleDb->withoutConnectionValues(catalogue.lastError().text()),
                            executedQueryText(catalogue));
        return false;
    }
    while (catalogue.next())
        entries->append({catalogue.value(0).toString(), catalogue.value(1).toString()});
    return true;
}

QString EquipmentDlg::refusal(const QList<CatalogueEntry> &entries, const QString &code,
                              const QString &name, QString *title)
{
    // The first row that matches decides which refusal is shown.
    for (const CatalogueEntry &entry : entries) {
        if (entry.code.toLower() == code.toLower()) {
            *title = tr("Code Exists");
            return tr("The equipment code already exists in the database!  Cancelling.");
        }
        if (entry.name.toLower() == name.toLower()) {
            *title = tr("Name Exists");
            return tr("The equipment name already exists in the database!  Cancelling.");
        }
    }
    return QString();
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

    QList<CatalogueEntry> entries;
    QString failure;
    if (!readCatalogue(&entries, &failure)) {
        // Without the catalogue no code or name can be checked, so nothing is added.
        TARNCommon::showReadFailure(nullptr, tr("Checking Error"), tr("The equipment catalogue"),
                                    failure);
        return;
    }

    const QString type = ui->comboBoxEquipmentType->currentText();
    // While an earlier OK may have added this very kind (its answer lost), the add itself
    // tells that one apart from a kind of someone else's.
    QString refusalTitle;
    const QString refused = addAttempt.isOpen() ? QString() : refusal(entries, code, name, &refusalTitle);
    if (!refused.isEmpty()) {
        Kalvex::FittedMessageBox::warning(nullptr, refusalTitle, refused);
        return;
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

    // The kind is found by its code: an OK again after a lost answer is the same request
    // while the code stays, and its name and type are put right in the kind stored.
    RecordWrite::Record kind;
    kind.table = QStringLiteral("Equipment");
    kind.keyColumn = QStringLiteral("equipmentCode");
    kind.key = code;
    kind.columns = {{QStringLiteral("equipmentCode"), code},
                    {QStringLiteral("equipmentName"), name},
                    {QStringLiteral("equipmentType"), type}};
    // Asked within the add, once no earlier OK of this request is found stored.
    kind.refusal = [this, &code, &name, &refusalTitle]() {
        QList<CatalogueEntry> stored;
        QString unread;
        if (readCatalogue(&stored, &unread))
            return refusal(stored, code, name, &refusalTitle);
        refusalTitle = tr("Checking Error");
        return unread;
    };
    RecordWrite::Texts texts;
    texts.request = QStringLiteral("new equipment");
    texts.alreadyDone = tr("The equipment %1 was already added by an earlier OK, whose answer was "
                           "lost: it is stored once.").arg(code);
    texts.corrected = tr("The equipment %1 was already added by an earlier OK, whose answer was "
                         "lost: it now holds this name and type, and is stored once.").arg(code);
    texts.failure = tr("Couldn't add equipment.\n%1");
    QString told;
    RecordWrite write(consoleDb->db, told,
                      [this](const QString &text) { return consoleDb->withoutConnectionValues(text); },
                      QLatin1String(WriteAttemptTable::ConsoleSchemaFile), kind, texts);
    const WriteOutcome outcome = write.run(&addAttempt);
    // The code names the kind that an earlier OK may have added: it stays until that is known.
    ui->lineEditEquipmentCode->setReadOnly(addAttempt.isOpen());
    switch (outcome.result) {
    case WriteOutcome::Result::Done:
        break;
    case WriteOutcome::Result::Refused:
        Kalvex::FittedMessageBox::warning(nullptr, refusalTitle, told);
        return;
    case WriteOutcome::Result::Failed:
        // The statement as sent is long: it stands in the details.
        Kalvex::FittedMessageBox::showBox(nullptr, QMessageBox::Warning, tr("Insert Error"), told,
                                          write.failedStatement(), QMessageBox::Ok,
                                          QMessageBox::NoButton, Qt::PlainText);
        return;
    default:
        TARNCommon::showEarlierOrUnknownSave(
            outcome, tr("Already Added"),
            tr("The equipment %1 may have been added: the answer of the database was lost.  "
               "Press OK again to finish adding it; it will not be added twice.").arg(code));
        if (!outcome.isKnown())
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
