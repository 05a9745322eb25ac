#pragma once

#include "CampaignRecipient.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMultiHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

// Reads the bookings site's admin export replies of a template campaign run: splits the CSV,
// works out the booking windows, rewrites addresses in test mode and filters the rows into
// recipients (children young enough, parents not booked again this year, one entry per
// child). Holds no widgets, so it can be measured and tested on its own.
class CampaignExportReader
{
public:
    // Only rows of exactly this many fields count; the first such row of a reply is a header.
    static const int FieldCount = 17;

    // How addresses are rewritten in test mode.
    struct TestRewrite
    {
        bool active = false;
        bool toAddressChecked = false;
        QString address;
        bool toDomainChecked = false;
        QString domain;
    };

    enum RowOutcome { Accepted, InvalidEmail, IgnoredDueToAge, AlreadyBooked, SameChild, TestingNotSet };

    // One line's fields: commas outside double quotes split; "" inside quotes is one quote;
    // the last field counts only when it is not empty (normally the line end itself).
    static QStringList splitCsvLine(const QString &line);
    // The reply's lines, each with its line end.
    static QStringList lines(const QByteArray &body);

    // The window of year Y: first and last day in Y (the first day a year earlier when the
    // window goes over the new year), the first moved on to a Saturday and the last to a Sunday,
    // never before the first.
    static QPair<QDate, QDate> yearWindow(int year, int fromMonth, int fromDay, int toMonth, int toDay);
    static QDate onOrAfter(const QDate &date, int dayOfWeek);
    // A child's birth date as the export writes it ("dd/MM/yyyy"); invalid when unreadable.
    static QDate birthDate(const QString &text);

    void setTestRewrite(const TestRewrite &rewrite) { testRewrite = rewrite; }
    // The address as test mode wants it; false when test mode has no usable rule.
    [[nodiscard]] bool rewrite(QString *address) const;

    void setCurrentYear(int year) { currentYear = year; }
    // This year's bookers, compared without regard to case.
    void addBooker(const QString &address);
    void clearBookers() { bookers.clear(); }
    int bookerCount() const { return bookers.size(); }
    // Forgets the children of an earlier run.
    void clearChildren() { recipientChildren.clear(); }

    // Reads one 17-field data row. On acceptance fills the recipient object for the e-mail
    // service and the record for the campaign log; logLine gets the line for the log file.
    RowOutcome readRow(const QStringList &fields, const QString &rawLine, QJsonObject *recipient,
                       CampaignRecipient *record, QString *logLine);

    // Address (lower case) -> one child's name; an address may hold several children.
    QMultiHash<QString, QString> recipientChildren;

private:
    TestRewrite testRewrite;
    QSet<QString> bookers;
    int currentYear = 0;
};
