#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QString>

class Database;
class VisibleVenues;

// The opening compliance submissions of one venue (only submitted ones) or of all the venues
// the administrator may see, newest first, straight from the head-office database, with
// date-times shown in local time and stored HTML comments as their plain text.
class ComplianceFormattedSQLTableModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    // venueId -1 lists the submissions of every visible venue. db is borrowed.
    ComplianceFormattedSQLTableModel(QObject *parent, Database *db, int venueId,
                                     const VisibleVenues &visible);

    // Re-runs the query for submissions submitted between the two UTC ends (both valid), or
    // for all (both invalid). False, with lastError() set, when the query failed.
    [[nodiscard]] bool setSubmissionFilter(const QDateTime &fromUtc, const QDateTime &toUtc);
    QString lastErrorText() const { return errorText; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    // Names the columns that the list shows.
    void setColumnHeaders();

    Database *db;
    QString venueCondition;
    QString baseQuery;
    QSqlQuery query;
    QString errorText;
};
