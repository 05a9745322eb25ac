/*
 * Shows one venue's day: entrants, sessions about to expire, supervisors and staff signed in.
 * setDatabase ties the panel to the venue current in the database and starts a timer that repeats
 * only the staff request; the other figures change when updateTodayAtAGlance is called. Values
 * that could not be read are marked as such, so that older ones do not pass for new.
 * venueNotCurrent and showNoVenue take a venue off the panel, and venueReady makes the panel's
 * venue current again in the database before a command acts on it.
 */
#include "TodayAtAGlanceWidget.h"
#include "ui_TodayAtAGlanceWidget.h"

#include "APICall.h"
#include "ClockHelpers.h"
#include "Database.h"
#include "FittedMessageBox.h"
#include "ReadFailure.h"
#include "ReplyReader.h"
#include "TARNServer.h"
#include "VenueMadeCurrent.h"

#include <QDebug>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>

#include <limits>

namespace {

// A time in this format looks like "Sat 05 Jul, 3:07 PM".
const QString dateTimeFormat = QStringLiteral("ddd dd MMM, h:mm AP");
const int staffRequestTimeoutMs = 20000;
// This is half an hour in seconds. The rounding to minute 0 or 30 in updateTodayAtAGlance relies
// on the same length, so the two must change together.
const int slotSeconds = 1800;

// The clock is a static inside the function, so it is built at first use and shared by all panels.
// While it is empty, the system clock is used.
std::function<QDateTime()> &clockOverride()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// The widget's own font is copied and changed, so its family and other traits stay.
void setFontPointSize(QWidget *widget, int pointSize, bool bold)
{
    QFont font = widget->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    widget->setFont(font);
}

} // namespace

TodayAtAGlanceWidget::TodayAtAGlanceWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::TodayAtAGlanceWidget)
{
    ui->setupUi(this);
    ui->labelVoidedWristbandsNote->hide();
    applyFontsForScreenHeight();
    // The timer is only connected here; it starts in setDatabase, once there is a venue to ask
    // about.
    connect(&refreshTimer, &QTimer::timeout, this, &TodayAtAGlanceWidget::updateStaffNumbers);
}

TodayAtAGlanceWidget::~TodayAtAGlanceWidget()
{
    delete ui;
}

// Passing an empty function brings the system clock back.
void TodayAtAGlanceWidget::setClockForTesting(std::function<QDateTime()> clock)
{
    clockOverride() = std::move(clock);
}

QDateTime TodayAtAGlanceWidget::currentDateTime()
{
    if (clockOverride())
        return clockOverride()();
    return QDateTime::currentDateTime();
}

// The height is that of the whole virtual desktop, so two screens of 768 pixels one above the
// other count as 1536 and keep the designed fonts. Without a screen the height is 0, which gives
// the smallest fonts.
void TodayAtAGlanceWidget::applyFontsForScreenHeight()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int height = screen ? screen->virtualGeometry().height() : 0;
    if (height > 1024)
        return;
    if (height >= 768) {
        setFontPointSize(ui->labelDateTime, 14, true);
        setFontPointSize(ui->lineEditEntrantsInVenue, 16, true);
    } else {
        setFontPointSize(ui->labelDateTime, 12, true);
        setFontPointSize(ui->lineEditEntrantsInVenue, 14, true);
    }
}

// The database must not be null, as it is used at once. Its venue id is copied, so that venueReady
// can later tell whether another venue has been made current in the meantime.
void TodayAtAGlanceWidget::setDatabase(Database *database, bool refreshNow,
                                       Kalvex::SendgridInterface *mailer)
{
    db = database;
    errorMailer = mailer;
    venueId = db->venueId;

    if (refreshNow) {
        TARNCommon::clearNotReadMark(ui->labelDateTime);
        ui->labelDateTime->setText(currentDateTime().toString(dateTimeFormat));
        updateTodayAtAGlance();
    } else {
        // Without a refresh the boxes are emptied, since their contents may belong to the venue
        // shown before.
        for (QLineEdit *edit :
             {ui->lineEditEntrantsToday, ui->lineEditEntrantsInVenue, ui->lineEditExpiringTime1,
              ui->lineEditExpiringTime2, ui->lineEditExpiringTime3,
              ui->lineEditEntrantsExpiringAtTime1, ui->lineEditEntrantsExpiringAtTime2,
              ui->lineEditEntrantsExpiringAtTime3}) {
            TARNCommon::clearNotReadMark(edit);
            edit->clear();
        }
    }

    // The title names the venue whose day the panel shows.
    ui->groupBoxTodayAtAGlance->setTitle(tr("Today At A Glance - %2 (%1 minute sessions)")
                                             .arg(db->getVenueSessionDurationMinutes())
                                             .arg(db->getVenueName()));
    // Starting a running timer restarts it, so the next automatic request comes a full interval
    // after the one made here.
    refreshTimer.start(StaffRefreshIntervalMs);
    updateStaffNumbers();

    QString manager;
    QString morning;
    QString afternoon;
    const QList<QWidget *> supervisors = {ui->labelDutyManager, ui->labelMorningSupervisor,
                                          ui->labelAfternoonSupervisor};
    if (db->lookupPlaygroundSupervisors(manager, morning, afternoon)) {
        for (QWidget *label : supervisors)
            TARNCommon::clearNotReadMark(label);
        ui->labelDutyManager->setText(manager);
        ui->labelMorningSupervisor->setText(morning);
        ui->labelAfternoonSupervisor->setText(afternoon);
    } else {
        // The names of the venue shown before are not this venue's.
        TARNCommon::showReadFailure(this, tr("Supervisors Not Read"),
                                    tr("Today's supervisors for %1").arg(db->getVenueName()), db->lastError,
                                    supervisors);
    }
}

QString TodayAtAGlanceWidget::figuresWhat() const
{
    return tr("Today's figures for %1").arg(db->getVenueName());
}

// This marks the figures without trying a read. The note on voided wristbands is hidden, as it too
// rests on a read.
void TodayAtAGlanceWidget::markFiguresNotRead()
{
    ui->labelVoidedWristbandsNote->hide();
    for (QWidget *figure : figureViews())
        TARNCommon::markNotRead(figure, figuresWhat());
}

// The returned map is empty unless reads have failed often enough in a row. It then holds a
// message for the user and the subject and text of an e-mail, which the caller has to show or
// send; nothing is sent here.
QMap<QString, QString> TodayAtAGlanceWidget::updateTodayAtAGlance()
{
    const QDateTime now = currentDateTime();
    const QTime time = now.time();
    // The time is rounded down to the half hour: at 14:47 the slot starts at 14:30, and the three
    // expiry times are 15:00, 15:30 and 16:00.
    const QDateTime slot(now.date(), QTime(time.hour(), time.minute() < 30 ? 0 : 30), now.timeSpec());
    // The slot is turned into UTC before the half hours are added, so each step is a true 30
    // minutes even across a daylight saving change.
    const QDateTime slotStartUtc = Database::localToUtc(slot);
    const QDateTime expiry1Utc = slotStartUtc.addSecs(slotSeconds);
    const QDateTime expiry2Utc = expiry1Utc.addSecs(slotSeconds);
    const QDateTime expiry3Utc = expiry2Utc.addSecs(slotSeconds);
    const QDateTime nowUtc = Database::localToUtc(now);

    int entrantsToday = 0;
    int adultsToday = 0;
    int entrantsNow = 0;
    int adultsNow = 0;
    int expiring1 = 0;
    int expiring2 = 0;
    int expiring3 = 0;
    int voids = 0;
    // The statistics add to the error text; start empty so each failure keeps only its own.
    db->lastError.clear();
    const bool read = db->getTodayAtAGlanceStatistics(nowUtc, entrantsToday, adultsToday,
                                                      entrantsNow, adultsNow, slotStartUtc,
                                                      expiry1Utc, expiry2Utc, expiry3Utc,
                                                      expiring1, expiring2, expiring3, voids);

    QMap<QString, QString> report;
    const QList<QWidget *> figures = figureViews();
    if (read) {
        for (QWidget *figure : figures)
            TARNCommon::clearNotReadMark(figure);
        ui->lineEditEntrantsToday->setText(QString::number(entrantsToday));
        ui->labelSpectatorsToday->setText(tr("%1 Supervising Adults").arg(adultsToday));
        ui->lineEditEntrantsInVenue->setText(QString::number(entrantsNow));
        ui->labelSpectatorsInVenue->setText(tr("%1 Supervising Adults").arg(adultsNow));
        ui->lineEditEntrantsExpiringAtTime1->setText(QString::number(expiring1));
        ui->lineEditEntrantsExpiringAtTime2->setText(QString::number(expiring2));
        ui->lineEditEntrantsExpiringAtTime3->setText(QString::number(expiring3));
        ui->labelVoidedWristbandsNote->setVisible(voids > 0);
        // One good read wipes the earlier failures, so only those in a row count towards a report.
        databaseErrors.clear();
    } else {
        // No figure of an earlier refresh, or of the venue chosen before, stays on screen.
        ui->labelVoidedWristbandsNote->hide();
        TARNCommon::showReadFailure(this, tr("Figures Not Read"), figuresWhat(), db->lastError,
                                    figures);
        databaseErrors.append(db->lastError);
        // The list is not emptied when a report is made, so each further failure returns another
        // report with all the errors so far.
        if (databaseErrors.size() >= FailuresBeforeReport) {
            report.insert(QStringLiteral("userMessage"),
                          tr("TARN has had an error looking up database data.  Please restart "
                             "TARN."));
            report.insert(QStringLiteral("emailSubject"),
                          QStringLiteral("Error for %1 in %2")
                              .arg(db->getVenueName(),
                                   Database::errorContext(
                                       QStringLiteral("TodayAtAGlanceWidget::updateTodayAtAGlance"),
                                       150)));
            report.insert(QStringLiteral("emailText"),
                          databaseErrors.join(QStringLiteral("\n\n")));
        }
    }

    const QString timeFormat = QStringLiteral("h:mm AP");
    // These times come from the clock and not from the read, so they are shown even when the
    // figures are not.
    ui->lineEditExpiringTime1->setText(toLocalDateTime(expiry1Utc).toString(timeFormat));
    ui->lineEditExpiringTime2->setText(toLocalDateTime(expiry2Utc).toString(timeFormat));
    ui->lineEditExpiringTime3->setText(toLocalDateTime(expiry3Utc).toString(timeFormat));
    return report;
}

// The three expiry time boxes are not in this list; venueNotCurrent clears them itself.
QList<QWidget *> TodayAtAGlanceWidget::venueViews() const
{
    return figureViews()
           + QList<QWidget *>{ui->lineEditNumSetupStaff, ui->lineEditNumFloorStaff,
                              ui->lineEditNumReceptionStaff, ui->lineEditNumDutyManagers,
                              ui->labelDutyManager, ui->labelMorningSupervisor,
                              ui->labelAfternoonSupervisor, ui->labelDateTime};
}

// The id and name are kept although the venue is not current, so that venueReady can try the same
// venue again. The timer stops, so no staff request is made for it meanwhile.
void TodayAtAGlanceWidget::venueNotCurrent(int chosenVenueId, const QString &chosenVenueName)
{
    refreshTimer.stop();
    venueId = chosenVenueId;
    venueName = chosenVenueName;
    venueChosen = false;
    staffReadFailure.clear();
    ui->groupBoxTodayAtAGlance->setTitle(tr("Today At A Glance"));
    ui->groupBoxStaffNumbers->setTitle(tr("Staff Numbers Signed In - Updated Unknown"));
    ui->labelVoidedWristbandsNote->hide();
    for (QLineEdit *time : {ui->lineEditExpiringTime1, ui->lineEditExpiringTime2, ui->lineEditExpiringTime3})
        time->clear();
    // A note on a staff figure not sent was of the venue shown before.
    for (QLineEdit *staff : {ui->lineEditNumSetupStaff, ui->lineEditNumFloorStaff, ui->lineEditNumReceptionStaff,
                             ui->lineEditNumDutyManagers})
        staff->setToolTip(QString());
}

// The id of -1 stored here is what makes venueReady refuse commands until a venue is set again.
void TodayAtAGlanceWidget::showNoVenue()
{
    venueNotCurrent(-1, QString());
    // The title is set after venueNotCurrent, which would otherwise replace it with the plain one.
    ui->groupBoxTodayAtAGlance->setTitle(tr("Today At A Glance - No Venue Chosen"));
    // Nothing of the venue shown before stays: its figures would pass for the row chosen now.
    for (QWidget *view : venueViews()) {
        TARNCommon::clearNotReadMark(view);
        if (auto *edit = qobject_cast<QLineEdit *>(view))
            edit->clear();
        else if (auto *label = qobject_cast<QLabel *>(view))
            label->clear();
    }
}

// A true result means the database's current venue is the one on the panel. On false the user has
// been told to choose a venue, or the venue could not be made current and the panel has been put
// into that state.
bool TodayAtAGlanceWidget::venueReady(const QString &what)
{
    // A country or region row shows no venue: the venue made current last is not the one the
    // panel shows, and a command of the panel acts only on that.
    if (!db || venueId < 0) {
        Kalvex::FittedMessageBox::information(
            nullptr, tr("No Venue Chosen"),
            tr("Choose a venue in the list (not a country or region) to see its %1.").arg(what));
        return false;
    }
    // The database is shared, so another command may have switched its venue since the panel was
    // filled; only then is there work to do.
    if (db->venueId == venueId)
        return true;
    if (!TARNCommon::makeVenueCurrent(db, venueId, venueName, this, venueViews())) {
        venueNotCurrent(venueId, venueName);
        return false;
    }
    venueChosen = true;
    return true;
}

// The refresh, the not-read marks and venueViews all use this list, so a new figure added here is
// covered by all three.
QList<QWidget *> TodayAtAGlanceWidget::figureViews() const
{
    return {ui->lineEditEntrantsToday, ui->labelSpectatorsToday, ui->lineEditEntrantsInVenue,
            ui->labelSpectatorsInVenue, ui->lineEditEntrantsExpiringAtTime1,
            ui->lineEditEntrantsExpiringAtTime2, ui->lineEditEntrantsExpiringAtTime3};
}

// Asks the server for today's counts by staff type, checks the whole reply and only then touches
// the boxes. They therefore show one reply's result and never a mix of two.
void TodayAtAGlanceWidget::updateStaffNumbers()
{
    QString errorText;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Staff"),
        Kalvex::UrlMaker("getStadiumStaffNumbersForDay")
            .segment(venueId)
            .segment(currentDateTime().date().toString(QStringLiteral("yyyyMMdd"))),
        &errorText, staffRequestTimeoutMs);

    QString message = Kalvex::APICall::getListErrorMessage(reply, errorText);
    const QList<QPair<QString, QLineEdit *>> staffTypes = {
        {QStringLiteral("Setup Staff"), ui->lineEditNumSetupStaff},
        {QStringLiteral("Floor Staff"), ui->lineEditNumFloorStaff},
        {QStringLiteral("Reception Staff"), ui->lineEditNumReceptionStaff},
        {QStringLiteral("Duty Manager"), ui->lineEditNumDutyManagers}};
    QMap<QString, QLineEdit *> editOfType;
    for (const auto &type : staffTypes)
        editOfType.insert(type.first, type.second);
    // Each count as the server sends it (a whole number not below 0, or its digits as text):
    // one of another form is not read, never shown as 0 or as a negative number of staff. A
    // type listed twice leaves no one figure to show for it, so the counts are not read.
    QMap<QLineEdit *, qint64> counts;
    // Staff types that the panel does not show; the server may name one of its own in a way
    // the panel does not know.
    QStringList otherTypes;
    if (message.isEmpty() && errorText.isEmpty()) {
        const Kalvex::ReplyReader reader(reply);
        for (const Kalvex::ReplyValue &staffType : reader.resource().list()) {
            const Kalvex::ReplyValue type = staffType[QStringLiteral("staffType")];
            const QString name = type.text();
            const qint64 count = staffType[QStringLiteral("count")].count();
            // An unknown type gives a null pointer here, which sends its name to otherTypes
            // further down.
            QLineEdit *edit = editOfType.value(name);
            if (edit && counts.contains(edit))
                type.failAsRepeatedKey();
            else if (edit)
                counts.insert(edit, count);
            else if (!otherTypes.contains(name))
                otherTypes << name;
            // The first fault ends the reading. Counts gathered before it are dropped, because the
            // failure branch below returns before they are shown.
            if (reader.failed())
                break;
        }
        if (reader.failed())
            message = reader.failure();
    }
    // A transport failure counts even when its body happens to read as a success.
    if (!message.isEmpty() || !errorText.isEmpty()) {
        qDebug() << "Error getting Staff numbers" << message << errorText;
        staffReadFailure = message;
        // Counts that were not read say so, as every figure of the panel does.
        for (const auto &type : staffTypes) {
            // A note from an earlier refresh would otherwise stay beside a box that is now marked
            // for another reason.
            type.second->setToolTip(QString());
            TARNCommon::markNotRead(type.second, tr("The staff numbers signed in"));
        }
        ui->groupBoxStaffNumbers->setTitle(tr("Staff Numbers Signed In - Updated Unknown"));
        return;
    }

    staffReadFailure.clear();
    // If the reply names only Floor Staff with 3, the other three boxes show 0. If it also names a
    // type "Cleaner", Floor Staff still shows 3, but the other three are marked as not read and
    // carry the note.
    for (const auto &type : staffTypes) {
        QLineEdit *edit = type.second;
        edit->setToolTip(QString());
        if (counts.contains(edit)) {
            TARNCommon::clearNotReadMark(edit);
            edit->setText(QString::number(counts.value(edit)));
        } else if (otherTypes.isEmpty()) {
            // A type that no element names had nobody signed in.
            TARNCommon::clearNotReadMark(edit);
            edit->setText(QStringLiteral("0"));
        } else {
            // Beside types the panel does not know, one it shows that was not named was not
            // sent: it may be among those, under a name the panel does not know.
            TARNCommon::markNotRead(edit, tr("The number of %1 signed in").arg(type.first));
            const QString note = tr("The server sent no figure for %1.  It named staff types this panel "
                                    "does not show: \"%2\"")
                                     .arg(type.first, otherTypes.join(QStringLiteral("\", \"")));
            // Rich text, so that the names the server sent show as they are.
            edit->setToolTip(QStringLiteral("<p>%1</p>").arg(note.toHtmlEscaped()));
        }
    }
    ui->groupBoxStaffNumbers->setTitle(tr("Staff Numbers Signed In - Updated %1")
                                           .arg(currentDateTime().toString(QStringLiteral("hh:mm ap"))));
}

// Puts the date label to another use: it shows when the venue's data last arrived, in local time
// and in the venue's. setDatabase must have been called before, as the database is used unchecked.
void TodayAtAGlanceWidget::setLastVenueUpdate(const QString &name)
{
    ui->labelCurrentDateTime->setText(tr("Last Updated From\nVenue Date/Time"));
    // The read adds to the error text: only its own failure counts.
    db->lastError.clear();
    const QDateTime last = db->getLastUpdatedFromVenueDateTime();
    if (!db->lastError.isEmpty()) {
        // Empty times would read as a venue that never synchronised.
        TARNCommon::showReadFailure(this, tr("Last Update Not Read"),
                                    tr("The last update from %1").arg(name), db->lastError,
                                    {ui->labelDateTime});
    } else {
        TARNCommon::clearNotReadMark(ui->labelDateTime);
        QString theirTime;
        QString yourTime;
        // An invalid time without an error means that there was no update yet, and both times stay
        // empty.
        if (last.isValid()) {
            // The offset is in hours, so 10 gives 36000 seconds. The shifted value serves only to
            // print the venue's wall clock and must not be used as a point in time.
            const auto venueOffsetSeconds = qint64(db->getVenueGmtOffset() * 60 * 60);
            theirTime = last.addSecs(venueOffsetSeconds).toString(dateTimeFormat);
            yourTime = toLocalDateTime(last).toString(dateTimeFormat);
        }
        ui->labelDateTime->setText(tr("%1 your time\n%2 their time").arg(yourTime, theirTime));
    }
    QFont font = ui->labelDateTime->font();
    // This fixed size replaces the one that applyFontsForScreenHeight chose for the label.
    font.setPointSize(15);
    ui->labelDateTime->setFont(font);

    // The venue counts as chosen even when its last update could not be read.
    venueChosen = true;
    venueName = name;
}

// The date is only stored; nothing on the panel is refreshed by it.
void TodayAtAGlanceWidget::setDateFrom(const QDate &date)
{
    dateFrom = date;
}

void TodayAtAGlanceWidget::setDateTo(const QDate &date)
{
    dateTo = date;
}
