#pragma once

#include "DatabaseTestFixture.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <memory>

// The report query tests' database: the schema and the hand-made sales of
// tests/database/data/report-queries.sql, with a Database object connected to it in admin
// mode. Helpers turn query results into rows that the tests look up by label.
class ReportQueriesFixture : public DatabaseTestFixture
{
public:
    // Seeds the sales and connects; false with the reason when the test server is missing
    // or unusable.
    bool connect(QString *reason)
    {
        if (!testDb.isAvailable()) {
            *reason = testDb.unavailableReason();
            return false;
        }
        if (!testDb.executeFile(TestEnvironment::sourceDir() + QStringLiteral("/tests/database/data/report-queries.sql"),
                                reason)) {
            return false;
        }
        db = open();
        if (!db || !db->lastError.isEmpty()) {
            *reason = db ? db->lastError : QStringLiteral("No database deployment values");
            return false;
        }
        return true;
    }

    // Venue-local midnight of a day, in UTC, for a venue offsetHours ahead of UTC.
    static QDateTime localMidnightUtc(const QDate &day, int offsetHours)
    {
        return QDateTime(day, QTime(0, 0), Qt::OffsetFromUTC, offsetHours * 3600).toUTC();
    }

    // The report day of the data set (10 March 2024) in a venue offsetHours ahead of UTC:
    // midnight to 23:59:59.999 local time, in UTC.
    static QDateTime dayStartUtc(int offsetHours = 10)
    {
        return localMidnightUtc(QDate(2024, 3, 10), offsetHours);
    }
    static QDateTime dayEndUtc(int offsetHours = 10)
    {
        return localMidnightUtc(QDate(2024, 3, 11), offsetHours).addMSecs(-1);
    }

    static QDateTime utc(const QString &text)
    {
        QDateTime dateTime = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        dateTime.setTimeSpec(Qt::UTC);
        return dateTime;
    }

    static QList<QVariantList> rows(QSqlQuery &query)
    {
        QList<QVariantList> result;
        query.seek(-1);
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row << query.value(i);
            result << row;
        }
        return result;
    }

    static QStringList columnNames(const QSqlQuery &query)
    {
        QStringList names;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        return names;
    }

    // The rows whose column holds the text.
    static QList<QVariantList> rowsWith(const QList<QVariantList> &rows, int column, const QVariant &value)
    {
        QList<QVariantList> found;
        for (const QVariantList &row : rows) {
            if (row.value(column).toString() == value.toString() && row.value(column).isNull() == value.isNull())
                found << row;
        }
        return found;
    }

    std::unique_ptr<Database> db;
};
