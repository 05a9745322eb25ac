#pragma once

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class Database;

namespace Kalvex {
class SendgridInterface;
}

namespace Ui {
class TodayAtAGlanceWidget;
}

// The main window's dashboard of the chosen venue's day: entrants today and inside now,
// sessions ending in the next three half hours, today's supervisors, the signed-in staff
// (from the API server, refreshed every 15 minutes) and the venue's last synchronisation.
class TodayAtAGlanceWidget : public QWidget
{
    Q_OBJECT
public:
    // How often the signed-in staff numbers are fetched again.
    static const int StaffRefreshIntervalMs = 900000;
    // Consecutive failed figure refreshes after which a refresh returns an error report.
    static const int FailuresBeforeReport = 5;

    explicit TodayAtAGlanceWidget(QWidget *parent = nullptr);
    ~TodayAtAGlanceWidget() override;

    // Takes the database and its current venue, refreshes the figures when refreshNow, and
    // always the title, staff numbers and supervisors; (re)starts the staff refresh timer.
    // db is borrowed, never deleted here.
    void setDatabase(Database *db, bool refreshNow, Kalvex::SendgridInterface *errorMailer);
    // Shows when the venue last synchronised (the administrator's and the venue's time).
    void setLastVenueUpdate(const QString &venueName);
    // Refreshes the figures; a failed refresh says so at once (the figures read "Not read").
    // Empty unless this and the previous refreshes in a row have failed FailuresBeforeReport
    // times or more: then "userMessage", "emailSubject" and "emailText".
    QMap<QString, QString> updateTodayAtAGlance();

    // Every view of the panel that shows the venue's data, as a failed read of the venue marks
    // them.
    QList<QWidget *> venueViews() const;
    // The venue chosen could not be made current (its views are marked not read already): the
    // panel keeps nothing of the venue shown before, refreshes nothing, and its buttons try
    // the venue again before they open anything.
    void venueNotCurrent(int chosenVenueId, const QString &chosenVenueName);
    // No venue is chosen (a country or region row): the panel shows no venue's figures, names
    // none, and refreshes nothing until a venue is chosen.
    void showNoVenue();

    // Why the last staff numbers could not be read; empty when they were.
    QString staffNumbersFailure() const { return staffReadFailure; }

    QDate reportDateFrom() const { return dateFrom; }
    QDate reportDateTo() const { return dateTo; }
    bool isRefreshTimerActive() const { return refreshTimer.isActive(); }

    // Replaces the clock that gives "now" on this computer (null restores the real one).
    static void setClockForTesting(std::function<QDateTime()> clock);

public slots:
    void updateStaffNumbers();
    void setDateFrom(const QDate &date);
    void setDateTo(const QDate &date);

private slots:
    // The panel's buttons (TodayAtAGlanceWidgetButtons.cpp).
    void on_pushButtonPreBookings_clicked();
    void on_pushButtonDailySales_clicked();
    void on_pushButtonSalesHistory_clicked();

signals:
    void contentUpdated();
    void showBusyScreen(bool show);

private:
    static QDateTime currentDateTime();
    // Before a button opens a dialog of the panel's venue: true when that venue is the current
    // one or has been made so again; otherwise (no venue chosen, or the venue could not be made
    // current) the user has been told why, naming what (the button's), and nothing opens.
    bool venueReady(const QString &what);
    // The fields that show the figures read from the database.
    QList<QWidget *> figureViews() const;
    // What a failed read of the figures names.
    QString figuresWhat() const;
    // Drops the figures and marks them not read, without a box: for a failure told already.
    void markFiguresNotRead();
    void applyFontsForScreenHeight();

    Ui::TodayAtAGlanceWidget *ui;
    Database *db = nullptr;
    // Whether the venue chosen (venueId, venueName) is loaded and shown.
    bool venueChosen = false;
    QString venueName;
    Kalvex::SendgridInterface *errorMailer = nullptr;
    QStringList databaseErrors;
    QString staffReadFailure;
    QDate dateFrom;
    QDate dateTo;
    int venueId = -1;
    QTimer refreshTimer;
};
