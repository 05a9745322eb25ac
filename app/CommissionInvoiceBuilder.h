#pragma once

#include "CommissionPeriod.h"
#include "CommissionSalesRow.h"
#include "CommissionVariation.h"
#include "VenueRecord.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// Builds one venue's draft commission invoice for an invoice run: splits the invoice period
// into commission periods at the recorded variation days, totals the venue's sales of the
// whole period and of each commission period, and writes the invoice object with its header,
// separator and product lines.
class CommissionInvoiceBuilder
{
    Q_DECLARE_TR_FUNCTIONS(CommissionInvoiceBuilder)

public:
    // Reads the venue's sales rows between two local date-times; false with errorText set
    // when the query fails.
    using SalesReader = std::function<bool(const QDateTime &fromLocal, const QDateTime &toLocal,
                                           QList<CommissionSalesRow> *rows, QString *errorText)>;

    // Everything the invoice of one venue depends on, besides its sales.
    struct Inputs
    {
        VenueRecord venue;
        // The venue's variations of the run, most recently recorded first.
        QList<CommissionVariation> variations;
        QDate firstDay;
        QDate lastDay;
        QDate dueDate;
        QString customerId;
        QString taxType;
        QString brandingThemeId;
        QString trackingName;
        // The invoice date ("today" on this computer's clock).
        QDate invoiceDate = QDate::currentDate();
    };

    explicit CommissionInvoiceBuilder(const Inputs &inputs);

    // Reads the sales and builds the invoice. False, with errorText holding the query's error,
    // as soon as one sales query fails: an invoice missing a period's sales would charge too
    // little, so the caller must not send it.
    [[nodiscard]] bool build(const SalesReader &readSales, QString *errorText);

    // The invoice object (valid after a successful build).
    QJsonObject invoice() const { return invoiceObject; }
    // True when the sales query of at least one commission period returned a row, even a row
    // too small to give a line.
    bool anythingToInvoice() const { return foundSalesRows; }
    double wholePeriodTotal() const { return wholeTotal; }
    QList<CommissionPeriod> periods() const { return commissionPeriods; }

    // The variations of one venue by day, where of two on the same day the one recorded
    // first is kept (the list runs most recent first).
    static QMap<QDate, CommissionVariation>
    variationsByDate(const QList<CommissionVariation> &mostRecentFirst);
    // The invoice period split so that every variation day is a one-day period at the lower
    // of the variation's and the standard percent; the periods cover the invoice period day by
    // day. Days outside the invoice period are ignored.
    static QList<CommissionPeriod> splitIntoPeriods(const QDate &firstDay, const QDate &lastDay,
                                                    double standardPercent,
                                                    const QMap<QDate, CommissionVariation> &byDay);

    static QDateTime startOfDay(const QDate &day);
    static QDateTime endOfDay(const QDate &day);

private:
    QJsonObject textLine(const QString &text) const;
    QJsonObject productLine(const CommissionSalesRow &row, const CommissionPeriod &period) const;
    QJsonObject lineWith(const QString &desc, const QJsonValue &unitCost,
                         const QJsonValue &quantity) const;
    static QString periodText(const QDate &first, const QDate &last);
    static double totalExGst(const QList<CommissionSalesRow> &rows);

    Inputs in;
    QJsonObject invoiceObject;
    QList<CommissionPeriod> commissionPeriods;
    double wholeTotal = 0;
    bool foundSalesRows = false;
};
