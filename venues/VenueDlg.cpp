#include "VenueDlg.h"
#include "ui_VenueDlg.h"

#include "Database.h"
#include "EarlierSaveBox.h"
#include "EnteredKey.h"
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

// A stored whole number as the text its field shows; NULL stays NULL.
QVariant shownAsText(const QVariant &stored)
{
    return stored.isNull() ? stored : QVariant(stored.toString());
}

// A stored list's entries, split at the separator, blank ones kept; NULL stays NULL.
QVariant shownAsEntries(const QVariant &stored)
{
    return stored.isNull() ? stored : QVariant(stored.toString().split(QLatin1String(ListSeparator)));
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

    // Each field shows its column as stored and gives it back to the save, exactly, until the
    // user changes it: a value the field cannot take as it is (a fraction or a number beyond a
    // box's range, a country or region not in its list, no value, a text longer than the field)
    // is shown as stored and marked, and OK on an untouched form changes no stored value.
    const auto show = [this, &record](QWidget *editor, const char *column) {
        storedFields.show(editor, record.value(QLatin1String(column)));
    };
    show(ui->lineEditVenueName, "name");
    show(ui->spinBoxTaxRate, "taxRate");
    show(ui->spinBoxNumCourts, "numberOfCourts");
    show(ui->lineEditUserId, "userId");
    show(ui->lineEditDefaultMessage, "defaultMessage");
    // The country before the region: choosing it fills the region list.
    show(ui->comboBoxCountry, "country");
    show(ui->comboBoxRegion, "region");
    show(ui->lineEditAddress, "address");
    show(ui->spinBoxSessionDurationMinutes, "sessionDurationMinutes");
    show(ui->lineEditXeroCustomerId, "xeroCustomerId");
    show(ui->lineEditBookingsUrl, "bookingsURL");
    show(ui->lineEditStadiumEmail, "stadiumEmailAddress");
    show(ui->lineEditLicenseeEmail, "licenseeEmailAddress");
    show(ui->spinBoxGmtOffsetHours, "gmtOffsetHours");
    // A whole number, shown and typed as a text.
    const auto bookingSite = record.value(QStringLiteral("bookingSiteUniqueId"));
    storedFields.show(ui->lineEditBookingSiteUniqueId, bookingSite, shownAsText(bookingSite));
    show(ui->spinBoxMaxFailedUploadAttemptsBeforeWarning, "maxFailedUploadAttemptsBeforeWarning");
    show(ui->spinBoxSyncIntervalMinutes, "syncIntervalMinutes");
    show(ui->lineEditDebugStrings, "debugKeywords");
    show(ui->lineEditSiteNameForXero, "siteNameForXero");
    show(ui->spinBoxCommissionRate, "siteCommissionRate");
    // The lists keep their stored text; each entry stands apart, blank ones included.
    const auto showList = [this, &record](QListView *view, const char *column) {
        const auto list = record.value(QLatin1String(column));
        storedFields.show(view, list, shownAsEntries(list));
    };
    showList(ui->listViewNonComplianceEmail, "nonComplianceNotificationEmails");
    showList(ui->listViewNonCompliancePhone, "nonComplianceNotificationPhones");
    show(ui->lineEditPublicSiteUrl, "publicSiteURL");
    show(ui->lineEditSenderId, "senderId");
    show(ui->checkBoxEnablePassport, "enablePassport");
    show(ui->spinBoxTargetNumPartiesSat, "targetNumPartiesSat");
    show(ui->spinBoxTargetNumPartiesSun, "targetNumPartiesSun");
    show(ui->checkBoxEnableInvoiceLater, "allowInvoiceLater");
    show(ui->checkBoxAllowUnder21SetupInspectors, "allowUnder21SetupInspectors");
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
    // Every value through the form's fields: a field the user did not change gives back its
    // stored value exactly (no value included); a changed one what the user gave. A new venue's
    // form shows nothing stored, so each field gives what it holds.
    const auto value = [this](const QWidget *editor) { return storedFields.value(editor); };
    // A list is stored as its entries joined; an untouched one as its stored text.
    const auto listValue = [this](const QWidget *view) {
        const QVariant entries = storedFields.value(view);
        return entries.userType() == QMetaType::QStringList
                   ? QVariant(entries.toStringList().join(QLatin1String(ListSeparator)))
                   : entries;
    };
    const QCA::SecureArray password(ui->lineEditPassword->text().toUtf8());
    // An empty field is no booking site (0); a text that is not a whole number the field can
    // hold (pasted before the field checked it, or too large) is refused, never stored as 0. A
    // stored id the user did not change is kept as it is.
    QVariant bookingSiteUniqueId = value(ui->lineEditBookingSiteUniqueId);
    if (storedFields.isChanged(ui->lineEditBookingSiteUniqueId)) {
        const QString bookingSiteText = ui->lineEditBookingSiteUniqueId->text().trimmed();
        bool bookingSiteIsNumber = bookingSiteText.isEmpty();
        const int bookingSiteId = bookingSiteIsNumber ? 0 : bookingSiteText.toInt(&bookingSiteIsNumber);
        if (!bookingSiteIsNumber || bookingSiteId < 0) {
            FittedMessageBox::warning(nullptr, tr("Booking Site Unique Id"),
                                      tr("The Booking Site Unique Id must be a whole number (or empty "
                                         "for none).  The venue has not been saved."));
            ui->lineEditBookingSiteUniqueId->setFocus();
            return;
        }
        bookingSiteUniqueId = bookingSiteId;
    }

    const bool creating = venueDbId == -1;
    // A venue is found by its name (the services' lists name it) and by its user id (its
    // consoles sign in with it): a new venue's, and one the user changed, are taken without
    // the spaces typed around them, and refused when empty. One left alone is kept as stored.
    QVariant venueName = value(ui->lineEditVenueName);
    QVariant userId = value(ui->lineEditUserId);
    const auto takeKey = [this, creating](QLineEdit *editor, const QString &caption, QVariant *taken) {
        if (!creating && !storedFields.isChanged(editor))
            return true;
        const QString key = Kalvex::EnteredKey::take(editor->text(), caption, editor);
        *taken = key;
        return !key.isEmpty();
    };
    if (!takeKey(ui->lineEditVenueName, tr("Venue Name"), &venueName)
        || !takeKey(ui->lineEditUserId, tr("User Id"), &userId))
        return;

    const WriteOutcome outcome =
        creating
            ? db->createVenue(venueName.toString(), value(ui->spinBoxTaxRate).toDouble(),
                              value(ui->spinBoxNumCourts).toInt(),
                              QCA::SecureArray(userId.toString().toUtf8()), password,
                              value(ui->lineEditDefaultMessage).toString(),
                              value(ui->comboBoxCountry).toString(), value(ui->comboBoxRegion).toString(),
                              value(ui->lineEditAddress).toString(),
                              value(ui->spinBoxSessionDurationMinutes).toInt(),
                              value(ui->lineEditXeroCustomerId).toString(),
                              value(ui->lineEditBookingsUrl).toString(),
                              value(ui->lineEditStadiumEmail).toString(),
                              value(ui->lineEditLicenseeEmail).toString(),
                              value(ui->spinBoxGmtOffsetHours).toDouble(), bookingSiteUniqueId.toInt(),
                              value(ui->spinBoxMaxFailedUploadAttemptsBeforeWarning).toInt(),
                              value(ui->spinBoxSyncIntervalMinutes).toInt(),
                              value(ui->lineEditDebugStrings).toString(),
                              value(ui->lineEditSiteNameForXero).toString(),
                              value(ui->spinBoxCommissionRate).toDouble(),
                              listValue(ui->listViewNonComplianceEmail).toString(),
                              listValue(ui->listViewNonCompliancePhone).toString(),
                              value(ui->lineEditPublicSiteUrl).toString(),
                              value(ui->lineEditSenderId).toString(),
                              value(ui->checkBoxEnablePassport).toBool(),
                              value(ui->spinBoxTargetNumPartiesSat).toInt(),
                              value(ui->spinBoxTargetNumPartiesSun).toInt(),
                              value(ui->checkBoxEnableInvoiceLater).toBool(),
                              value(ui->checkBoxAllowUnder21SetupInspectors).toBool(), &saveAttempt)
            : db->updateVenue(venueDbId, venueName, value(ui->spinBoxTaxRate),
                              value(ui->spinBoxNumCourts), userId, password,
                              value(ui->lineEditDefaultMessage), value(ui->comboBoxCountry),
                              value(ui->comboBoxRegion), value(ui->lineEditAddress),
                              value(ui->spinBoxSessionDurationMinutes),
                              value(ui->lineEditXeroCustomerId), value(ui->lineEditBookingsUrl),
                              value(ui->lineEditStadiumEmail), value(ui->lineEditLicenseeEmail),
                              value(ui->spinBoxGmtOffsetHours), bookingSiteUniqueId,
                              value(ui->spinBoxMaxFailedUploadAttemptsBeforeWarning),
                              value(ui->spinBoxSyncIntervalMinutes), value(ui->lineEditDebugStrings),
                              value(ui->lineEditSiteNameForXero), value(ui->spinBoxCommissionRate),
                              listValue(ui->listViewNonComplianceEmail),
                              listValue(ui->listViewNonCompliancePhone),
                              value(ui->lineEditPublicSiteUrl), value(ui->lineEditSenderId),
                              value(ui->checkBoxEnablePassport), value(ui->spinBoxTargetNumPartiesSat),
                              value(ui->spinBoxTargetNumPartiesSun), value(ui->checkBoxEnableInvoiceLater),
                              value(ui->checkBoxAllowUnder21SetupInspectors), &saveAttempt);
    if (outcome.result == WriteOutcome::Result::Done) {
        if (creating)
            FittedMessageBox::information(nullptr, tr("Created"), tr("Venue Created"));
        else
            FittedMessageBox::information(nullptr, tr("Updated"), tr("Venue Updated"));
    } else if (!TARNCommon::showEarlierOrUnknownSave(
                   outcome, creating ? tr("Already Created") : tr("Already Updated"),
                   creating ? tr("The venue may have been created: the answer of the database "
                                 "was lost.  Press OK again to finish creating it; it will not "
                                 "be created twice.")
                            : tr("The venue may have been updated: the answer of the database "
                                 "was lost.  Press OK again to finish updating it."))) {
        // The statement that failed stands in the details.
        FittedMessageBox::showBox(nullptr, QMessageBox::Warning, tr("Error"),
                                  creating ? tr("Error creating venue.") : tr("Error updating venue."),
                                  outcome.text);
        return;
    }
    // Not known to be stored: the form stays as it is, and OK again finishes this save
    // without making it twice.
    if (!outcome.isKnown())
        return;
    accept();
}
