#pragma once

#include "CommissionInvoiceBuilder.h"
#include "CommissionVariation.h"
#include "InvoicingRegion.h"
#include "UnconfirmedChangeGuard.h"
#include "VenueRecord.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QString>
#include <QStringList>

#include <functional>

class Database;
class QObject;
class DraftInvoiceSubmission;

// One commission invoice run over a set of venues: asks for variations and the due date, has
// the user verify the commissions, checks and builds each venue's invoice, posts them all in
// one request and stamps the venues whose invoices the invoicing interface confirmed.
class CommissionInvoiceRun
{
    Q_DECLARE_TR_FUNCTIONS(CommissionInvoiceRun)

public:
    struct Settings
    {
        // The run's venues by id; visited in ascending id.
        QMap<int, VenueRecord> venues;
        QDate firstDay;
        QDate lastDay;
        QDate defaultDueDate;
        InvoicingRegion region;
        // The main window's "run on test server" switch.
        bool testServer = false;
        // The window the run is started from: while it lasts, a venue whose invoice a run may
        // have made (its answer lost), or made without its last invoice date saved, is not
        // invoiced again from it. Null: for the program's session.
        QObject *startedFrom = nullptr;
    };

    CommissionInvoiceRun(Database *db, const Settings &settings);

    // Runs the whole dialogue with the user; everything is reported in message boxes.
    void run();

    // Called when the user stops the run after a venue was invoiced meanwhile elsewhere.
    std::function<void()> reloadVenues;
    // Where sales come from (the head-office database unless replaced).
    CommissionInvoiceBuilder::SalesReader salesReader;
    // Lets tests shorten the invoicing call's time-out and fix its signature.
    std::function<void(DraftInvoiceSubmission &)> prepareSubmission;

    // What the run did, for callers that look.
    QList<int> invoicedVenueIds() const { return invoiced; }
    QList<int> stampedVenueIds() const { return stamped; }
    QString errorText() const { return runErrorText; }

    // The first date after today that falls on weekday (1 Monday .. 7 Sunday).
    static QDate defaultDueDate(const QDate &today, int weekday);
    // "Name @ 10%" per venue in ascending id, followed by its variations below the standard
    // percent, most recently recorded first, indented by eight blanks.
    static QStringList verificationLines(const QMap<int, VenueRecord> &venues,
                                         const QMultiMap<int, CommissionVariation> &variations);

private:
    // Declined: nothing to invoice and no $0 invoice wanted.
    enum class VenueOutcome { Invoiced, Declined, Skipped, StopRun };
    VenueOutcome visitVenue(const VenueRecord &venue, int number,
                            const QMultiMap<int, CommissionVariation> &variations,
                            const QDate &dueDate, QJsonArray *invoices);
    bool sandboxInUse() const;
    // Removes the busy screen and shows the closing "Complete" box, which names the venues
    // passed over.
    void finish(const QString &firstWords);
    // Saves the run's time as the venues' last invoice time (not on the test server); where
    // it was not saved, the user may try the stamp again, and nothing else. invoicedIds: those
    // of them whose invoices were made.
    void stampVenues(QList<int> venueIds, const QList<int> &invoicedIds);
    // What keeps a venue's invoice from being made twice from the window the run started from.
    UnconfirmedChangeGuard invoiceGuard(const VenueRecord &venue) const;
    // Drops from the run, after a box for each, the venues whose invoice an earlier run may
    // have made; they are named as passed over.
    void leaveOutInvoicedEarlier();

    Database *db;
    Settings settings;
    QList<int> invoiced;
    QList<int> declined;
    QList<int> stamped;
    // The venues the run passed over without an invoice (not those the user declined), by
    // name, in the order visited: the closing box names them.
    QStringList skipped;
    QString runErrorText;
};
