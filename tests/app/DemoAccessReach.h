#pragma once

#include "DemoAccessWalk.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// What a user's acts reached beyond the venues he may see, from what the stand-ins and the
// databases were asked while he acted: a request that asks for a hidden venue (by its id or
// name in its path or query), a change sent to a stand-in on a record that the
// stand-ins' answers showed to reach a hidden venue (a note that also went to one), a statement
// that names a hidden venue (by its id in a venue condition, its own console table or its
// name), a change made by an act that leaves its window, and an ending of a window pressed as
// one of its acts. Each is told with the act that made it.
class DemoAccessReach
{
public:
    // A request as a stand-in got it.
    struct Sent
    {
        QString service;
        QString method;
        QString path; // with its query, where the stand-ins told it
        QString body;
        bool changes = true; // it changes or sends something, as the stand-ins tell it
        qint64 at = 0;       // on the steady clock, nanoseconds; 0 where not known
    };
    // A statement as a database proxy passed it.
    struct Statement
    {
        QString database;
        QString text;
        QByteArray values;
        qint64 at = 0;
    };

    // hiddenVenues: the ids of the venues he may not see; marks: the texts that name them
    // (their names, user ids); hiddenTables: their own console tables.
    DemoAccessReach(const QList<qint64> &hiddenVenues, const QStringList &marks, const QStringList &hiddenTables);

    // Notes the records of a stand-in's answer to a read that reach a hidden venue.
    void addReply(const QByteArray &json);

    // What the acts reached that he may not see, and the changes made by acts that leave.
    QStringList problems(const QList<DemoAccessWalk::Act> &acts, const QList<Sent> &sent,
                         const QList<Statement> &statements) const;

private:
    // Whether a value (a record, a list) names a hidden venue: by an id member or list of a
    // venue, or a text that bears a mark. Notes the records that do, by their own ids.
    bool noteRecords(const QJsonValue &value);
    bool isVenueKey(const QString &key) const;
    QString hiddenIn(const QString &text) const;
    // The hidden venue a request's path and query ask for (a venue's id in a query item, or as
    // the path step after a venue's or stadium's; a mark); empty where none.
    QString venueAskedFor(const QString &target) const;
    QString statementReach(const Statement &statement) const;
    // The innermost act under way at a time, as "where > act"; the walk where no act was.
    static QString actAt(const QList<DemoAccessWalk::Act> &acts, qint64 at, bool *leaving = nullptr);

    QSet<qint64> m_hidden;
    QStringList m_marks;
    QStringList m_tables;
    // Records that reach a hidden venue, by the kind their id names ("note") and their id.
    QMap<QString, QSet<QString>> m_recordsReaching;
};
