#include "VenueDlg.h"
#include "ui_VenueDlg.h"

#include "Database.h"
#include "FittedMessageBox.h"
#include "ReadFailure.h"
#include "ScrollAreaFit.h"
#include "WindowSettings.h"

#include <QAction>
#include <QInputDialog>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSqlRecord>
#include <QStringList>
#include <QtCrypto>

using Kalvex::FittedMessageBox;

namespace {

const char *const SettingsGroup = "VenueDlg";
const char *const ListSeparator = ";";

QMultiMap<QString, QString> buildCountryRegionMap()
{
    const QList<QPair<QString, QStringList>> groups = {
        {QStringLiteral("0 New Stadiums"), {QStringLiteral("New Stadiums")}},
        {QStringLiteral("Archived"), {QStringLiteral("New Zealand"), QStringLiteral("Australia")}},
        {QStringLiteral("Australia"),
         {QStringLiteral("<Select One>"), QStringLiteral("ACT"), QStringLiteral("New South Wales"),
          QStringLiteral("Northern Territory"), QStringLiteral("Queensland"),
          QStringLiteral("South Australia"), QStringLiteral("Tasmania"), QStringLiteral("Victoria"),
          QStringLiteral("Western Australia")}},
        {QStringLiteral("New Zealand"),
         {QStringLiteral("<Select One>"), QStringLiteral("Taranaki"), QStringLiteral("Auckland"),
          QStringLiteral("Christchurch"), QStringLiteral("Fernside"), QStringLiteral("Hamilton"),
          QStringLiteral("Hawkes Bay"), QStringLiteral("Kaiakora"), QStringLiteral("Lower Hutt"),
          QStringLiteral("Nelson"), QStringLiteral("North Shore"), QStringLiteral("Otago"),
          QStringLiteral("Palmerston North"), QStringLiteral("Queenstown"),
          QStringLiteral("Rotoroa"), QStringLiteral("Southland"), QStringLiteral("Tauranga"),
          QStringLiteral("Waikato"), QStringLiteral("Wellington"), QStringLiteral("Westport"),
          QStringLiteral("Other")}},
        {QStringLiteral("Test"), {QStringLiteral("Test")}},
        {QStringLiteral("Z AU Unallocated"),
         {QStringLiteral("Destroyed"), QStringLiteral("Repair Factory"), QStringLiteral("Storage")}},
        {QStringLiteral("Z NZ Unallocated"),
         {QStringLiteral("Sold"), QStringLiteral("Destroyed"), QStringLiteral("Repair Factory"),
          QStringLiteral("Storage")}},
    };
    QMultiMap<QString, QString> map;
    for (const auto &group : groups) {
        // QMultiMap puts a new value before the earlier values of its key, so the regions
        // go in from last to first to come out in their listed order.
        for (auto region = group.second.crbegin(); region != group.second.crend(); ++region)
            map.insert(group.first, *region);
    }
    return map;
}

} // namespace

QMultiMap<QString, QString> VenueDlg::getCountryRegionMap()
{
    static const QMultiMap<QString, QString> map = buildCountryRegionMap();
    return map;
}

VenueDlg::VenueDlg(Database *db, int venueDbId, QWidget *parent)
    : QDialog(parent), ui(new Ui::VenueDlg), db(db), venueDbId(venueDbId)
{
    ui->setupUi(this);
    // The settings scroll, so the dialog fits a small screen; sideways they are shown whole.
    Kalvex::ScrollAreaFit::keepContentsWidth(ui->scrollAreaSettings);
    ui->listViewNonComplianceEmail->setModel(&nonComplianceEmailModel);
    ui->listViewNonCompliancePhone->setModel(&nonCompliancePhoneModel);
    ui->listViewNonComplianceEmail->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->listViewNonCompliancePhone->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *removeEmail = new QAction(tr("Remove Current Entry"), ui->listViewNonComplianceEmail);
    connect(removeEmail, &QAction::triggered, this, &VenueDlg::removeCurrentEmailTriggered);
    ui->listViewNonComplianceEmail->addAction(removeEmail);
    auto *removePhone = new QAction(tr("Remove Current Entry"), ui->listViewNonCompliancePhone);
    connect(removePhone, &QAction::triggered, this, &VenueDlg::removeCurrentPhoneTriggered);
    ui->listViewNonCompliancePhone->addAction(removePhone);
    // The booking site's id is a whole number: keys that would make it something else are not
    // taken, so what is stored is what the field shows.
    ui->lineEditBookingSiteUniqueId->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,10}")), ui->lineEditBookingSiteUniqueId));

    getCountryRegionMap();
    ui->comboBoxCountry->clear();
    // Only the groups whose venues the administrator may see: a venue given another group
    // would leave their sight, and its data with it.
    const AdminUserRecord admin = db->currentAdminUser();
    for (const QString &group : {QStringLiteral("0 New Stadiums"), QStringLiteral("Test"),
                                 QStringLiteral("Australia"), QStringLiteral("New Zealand"),
                                 QStringLiteral("Z AU Unallocated"), QStringLiteral("Z NZ Unallocated"),
                                 QStringLiteral("Archived")}) {
        if (admin.seesCountry(group))
            ui->comboBoxCountry->addItem(group);
    }
    // Moving away and back fills the region box even though index 0 was already current.
    ui->comboBoxCountry->setCurrentIndex(1);
    ui->comboBoxCountry->setCurrentIndex(0);

    if (venueDbId != -1)
        fillFromVenueRecord();

    Kalvex::WindowSettings(QLatin1String(SettingsGroup)).restoreWindowGeometry(this);
}

VenueDlg::~VenueDlg()
{
    Kalvex::WindowSettings(QLatin1String(SettingsGroup)).saveWindowGeometry(this);
    delete ui;
}

void VenueDlg::fillFromVenueRecord()
{
    const QSqlRecord record = db->getVenueRecord(venueDbId);
    if (record.isEmpty()) {
        // Saving the defaults now would overwrite the stored venue with them; shown, they
        // would pass for the venue's settings.
        ui->pushButtonOK->setEnabled(false);
        TARNCommon::showReadFailure(nullptr, tr("Venue Not Loaded"), tr("The venue"),
                                    tr("It cannot be saved.\n%1").arg(db->lastError),
                                    {ui->scrollAreaSettings});
        return;
    }

    const auto text = [&record](const char *column) {
        return record.value(QLatin1String(column)).toString();
    };
    const auto number = [&record](const char *column) {
        return record.value(QLatin1String(column)).toInt();
    };
    const auto flag = [&record](const char *column) {
        return record.value(QLatin1String(column)).toBool();
    };

    ui->lineEditVenueName->setText(text("name"));
    ui->spinBoxTaxRate->setValue(number("taxRate"));
    ui->spinBoxNumCourts->setValue(number("numberOfCourts"));
    ui->lineEditUserId->setText(text("userId"));
    ui->lineEditDefaultMessage->setText(text("defaultMessage"));
    ui->comboBoxCountry->setCurrentIndex(
        ui->comboBoxCountry->findText(text("country"), Qt::MatchExactly | Qt::MatchCaseSensitive));
    ui->comboBoxRegion->setCurrentIndex(
        ui->comboBoxRegion->findText(text("region"), Qt::MatchExactly | Qt::MatchCaseSensitive));
    ui->lineEditAddress->setText(text("address"));
    ui->spinBoxSessionDurationMinutes->setValue(number("sessionDurationMinutes"));
    ui->lineEditXeroCustomerId->setText(text("xeroCustomerId"));
    ui->lineEditBookingsUrl->setText(text("bookingsURL"));
    ui->lineEditStadiumEmail->setText(text("stadiumEmailAddress"));
    ui->lineEditLicenseeEmail->setText(text("licenseeEmailAddress"));
    ui->spinBoxGmtOffsetHours->setValue(record.value(QStringLiteral("gmtOffsetHours")).toDouble());
    ui->lineEditBookingSiteUniqueId->setText(text("bookingSiteUniqueId"));
    ui->spinBoxMaxFailedUploadAttemptsBeforeWarning->setValue(
        number("maxFailedUploadAttemptsBeforeWarning"));
    ui->spinBoxSyncIntervalMinutes->setValue(number("syncIntervalMinutes"));
    ui->lineEditDebugStrings->setText(text("debugKeywords"));
    ui->lineEditSiteNameForXero->setText(text("siteNameForXero"));
    ui->spinBoxCommissionRate->setValue(number("siteCommissionRate"));
    nonComplianceEmailModel.setStringList(
        text("nonComplianceNotificationEmails").split(QLatin1String(ListSeparator)));
    nonCompliancePhoneModel.setStringList(
        text("nonComplianceNotificationPhones").split(QLatin1String(ListSeparator)));
    ui->lineEditPublicSiteUrl->setText(text("publicSiteURL"));
    ui->lineEditSenderId->setText(text("senderId"));
    ui->checkBoxEnablePassport->setChecked(flag("enablePassport"));
    ui->spinBoxTargetNumPartiesSat->setValue(number("targetNumPartiesSat"));
    ui->spinBoxTargetNumPartiesSun->setValue(number("targetNumPartiesSun"));
    ui->checkBoxEnableInvoiceLater->setChecked(flag("allowInvoiceLater"));
    ui->checkBoxAllowUnder21SetupInspectors->setChecked(flag("allowUnder21SetupInspectors"));
}

void VenueDlg::on_comboBoxCountry_currentIndexChanged(const QString &country)
{
    ui->comboBoxRegion->clear();
    ui->comboBoxRegion->addItems(getCountryRegionMap().values(country));
    ui->comboBoxRegion->setCurrentIndex(0);
}

void VenueDlg::addListEntry(QStringListModel *model, const QString &title, const QString &label,
                            const std::function<bool(const QString &)> &isValid,
                            const QString &invalidText)
{
    QString entry;
    for (;;) {
        bool confirmed = false;
        entry = QInputDialog::getText(nullptr, title, label, QLineEdit::Normal, entry, &confirmed);
        if (!confirmed || entry.isEmpty())
            return;
        if (isValid(entry))
            break;
        FittedMessageBox::critical(nullptr, tr("Invalid"), invalidText);
    }
    QStringList entries = model->stringList();
    entries.append(entry);
    entries.removeAll(QString());
    model->setStringList(entries);
}

void VenueDlg::on_pushButtonAddNonComplianceEmail_clicked()
{
    static const QRegularExpression address(
        QRegularExpression::anchoredPattern(
            QStringLiteral("\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,4}\\b")),
        QRegularExpression::CaseInsensitiveOption);
    addListEntry(&nonComplianceEmailModel, tr("Enter Email Address"),
                 tr("Enter new email address"),
                 [](const QString &text) { return address.match(text).hasMatch(); },
                 tr("Invalid Email Address Entered.  Try Again."));
}

void VenueDlg::on_pushButtonAddNonCompliancePhone_clicked()
{
    addListEntry(&nonCompliancePhoneModel, tr("Enter Phone Number"), tr("Enter new phone number"),
                 [](const QString &text) {
                     return text.startsWith(QLatin1String("64"))
                            || text.startsWith(QLatin1String("61"));
                 },
                 tr("Invalid Mobile Entered.  Needs to start with 61 or 64.  Try Again."));
}

void VenueDlg::removeCurrentEntry(QListView *view, QStringListModel *model)
{
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        FittedMessageBox::critical(nullptr, tr("Nothing Selected"),
                                   tr("You didn't select any entry.  Try again."));
        return;
    }
    const QString entry = selected.first().data(Qt::DisplayRole).toString();
    QStringList entries = model->stringList();
    entries.removeAll(entry);
    model->setStringList(entries);
}

void VenueDlg::removeCurrentEmailTriggered()
{
    removeCurrentEntry(ui->listViewNonComplianceEmail, &nonComplianceEmailModel);
}

void VenueDlg::removeCurrentPhoneTriggered()
{
    removeCurrentEntry(ui->listViewNonCompliancePhone, &nonCompliancePhoneModel);
}

void VenueDlg::on_pushButtonOK_clicked()
{
    const QString name = ui->lineEditVenueName->text();
    const double taxRate = ui->spinBoxTaxRate->value();
    const int numberOfCourts = ui->spinBoxNumCourts->value();
    const QCA::SecureArray userId(ui->lineEditUserId->text().toUtf8());
    const QCA::SecureArray password(ui->lineEditPassword->text().toUtf8());
    const QString defaultMessage = ui->lineEditDefaultMessage->text();
    const QString country = ui->comboBoxCountry->currentText();
    const QString region = ui->comboBoxRegion->currentText();
    const QString address = ui->lineEditAddress->text();
    const int sessionDuration = ui->spinBoxSessionDurationMinutes->value();
    const QString xeroCustomerId = ui->lineEditXeroCustomerId->text();
    const QString bookingsUrl = ui->lineEditBookingsUrl->text();
    const QString stadiumEmail = ui->lineEditStadiumEmail->text();
    const QString licenseeEmail = ui->lineEditLicenseeEmail->text();
    const double gmtOffsetHours = ui->spinBoxGmtOffsetHours->value();
    // An empty field is no booking site (0); a text that is not a whole number the field can
    // hold (pasted before the field checked it, or too large) is refused, never stored as 0.
    const QString bookingSiteText = ui->lineEditBookingSiteUniqueId->text().trimmed();
    bool bookingSiteIsNumber = bookingSiteText.isEmpty();
    const int bookingSiteUniqueId = bookingSiteIsNumber ? 0 : bookingSiteText.toInt(&bookingSiteIsNumber);
    if (!bookingSiteIsNumber || bookingSiteUniqueId < 0) {
        FittedMessageBox::warning(nullptr, tr("Booking Site Unique Id"),
                                  tr("The Booking Site Unique Id must be a whole number (or empty for "
                                     "none).  The venue has not been saved."));
        ui->lineEditBookingSiteUniqueId->setFocus();
        return;
    }
    const int maxFailedUploads = ui->spinBoxMaxFailedUploadAttemptsBeforeWarning->value();
    const int syncInterval = ui->spinBoxSyncIntervalMinutes->value();
    const QString debugKeywords = ui->lineEditDebugStrings->text();
    const QString siteNameForXero = ui->lineEditSiteNameForXero->text();
    const double commissionRate = ui->spinBoxCommissionRate->value();
    const QString emails = nonComplianceEmailModel.stringList().join(QLatin1String(ListSeparator));
    const QString phones = nonCompliancePhoneModel.stringList().join(QLatin1String(ListSeparator));
    const QString publicSiteUrl = ui->lineEditPublicSiteUrl->text();
    const QString senderId = ui->lineEditSenderId->text();
    const bool enablePassport = ui->checkBoxEnablePassport->isChecked();
    const int partiesSat = ui->spinBoxTargetNumPartiesSat->value();
    const int partiesSun = ui->spinBoxTargetNumPartiesSun->value();
    const bool invoiceLater = ui->checkBoxEnableInvoiceLater->isChecked();
    const bool under21Inspectors = ui->checkBoxAllowUnder21SetupInspectors->isChecked();

    const bool creating = venueDbId == -1;
    const bool saved =
        creating
            ? db->createVenue(name, taxRate, numberOfCourts, userId, password, defaultMessage,
                              country, region, address, sessionDuration, xeroCustomerId,
                              bookingsUrl, stadiumEmail, licenseeEmail, gmtOffsetHours,
                              bookingSiteUniqueId, maxFailedUploads, syncInterval, debugKeywords,
                              siteNameForXero, commissionRate, emails, phones, publicSiteUrl,
                              senderId, enablePassport, partiesSat, partiesSun, invoiceLater,
                              under21Inspectors)
            : db->updateVenue(venueDbId, name, taxRate, numberOfCourts, userId, password,
                              defaultMessage, country, region, address, sessionDuration,
                              xeroCustomerId, bookingsUrl, stadiumEmail, licenseeEmail,
                              gmtOffsetHours, bookingSiteUniqueId, maxFailedUploads,
                              syncInterval, debugKeywords, siteNameForXero, commissionRate,
                              emails, phones, publicSiteUrl, senderId, enablePassport,
                              partiesSat, partiesSun, invoiceLater, under21Inspectors);
    if (!saved) {
        // The statement that failed stands in the details.
        FittedMessageBox::showBox(nullptr, QMessageBox::Warning, tr("Error"),
                                  creating ? tr("Error creating venue.") : tr("Error updating venue."),
                                  db->lastError);
        return;
    }
    if (creating)
        FittedMessageBox::information(nullptr, tr("Created"), tr("Venue Created"));
    else
        FittedMessageBox::information(nullptr, tr("Updated"), tr("Venue Updated"));
    accept();
}
