#pragma once

#include <QMap>
#include <QRegExp>
#include <QRegularExpression>
#include <QString>

class QAbstractItemView;

// A filter that a list's rows pass on their way to the list (a sort and filter proxy of the
// window, named), copied as it stood: whether a text in its key column passes is decided by
// the program's own proxy with the same expression, key column and role, never by a copy of
// the pattern.
class DemoListFilter
{
public:
    // The filters of the named proxies between a list and its data, by their object names.
    static QMap<QString, DemoListFilter> filtersOf(const QAbstractItemView *list);

    // Whether the filter can leave out a record: it has an expression to match.
    bool filters() const;
    // Whether a record whose key column shows the text passes the filter, and so is listed.
    bool passes(const QString &text) const;
    // The expression and its key column, as a test's message names them.
    QString description() const;

private:
    QRegExp m_regExp;
    QRegularExpression m_regularExpression;
    int m_keyColumn = 0;
    int m_role = 0;
};
