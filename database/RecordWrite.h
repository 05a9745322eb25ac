#pragma once

#include "RepeatableWrite.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// One record of a form written the repeatable way: a new row of a table, or the row the form
// was opened on, with the columns the form gives. A try again after a lost answer finds the
// row that the earlier try stored (by the id the attempt noted, or by the row's own key), says
// so when it holds the form already, and otherwise makes it hold the form: one form never
// leaves two rows.
class RecordWrite : public RepeatableWrite
{
public:
    // A column and the value bound to it, as the form gives it.
    using Column = QPair<QString, QVariant>;

    // What the user is told: the request that the tries of one attempt share ("new venue"),
    // the text of an earlier try found stored as the form is, or corrected to it, and a
    // failure's text, whose %1 is the server's reason.
    struct Texts
    {
        QString request;
        QString alreadyDone;
        QString corrected;
        QString failure;
    };

    // A new row of table (newRow) or the row whose keyColumn holds key. A new row's key is
    // the one among its columns, or, where key is null, the one the table makes, which the
    // attempt notes. Columns are written in their order; insertOnly columns, each with an
    // expression of fixed SQL ("UTC_TIMESTAMP()"), are given to a new row only. refusal, when
    // set, says why the data's own state refuses a new row (its code taken meanwhile), empty
    // while it does not; it is asked only once no earlier try of the attempt was found stored.
    struct Record
    {
        QString table;
        QString keyColumn;
        QVariant key;
        bool newRow = true;
        QList<Column> columns;
        QList<QPair<QString, QString>> insertOnly;
        std::function<QString()> refusal;
    };

    RecordWrite(QSqlDatabase &connection, QString &errorText,
                std::function<QString(const QString &)> hideConnectionValues,
                const QString &schemaFile, const Record &record, const Texts &texts);

    // The statement that failed, with its values: for a box's details, where no value is
    // secret.
    QString failedStatement() const { return m_failedStatement; }

protected:
    QString request() const override;
    bool lock(DatabaseTransaction &transaction) override;
    State checkState(DatabaseTransaction &transaction) override;
    bool write(DatabaseTransaction &transaction, qint64 &storedId) override;
    bool holdsTheseValues(DatabaseTransaction &transaction, qint64 storedId, bool &same) override;
    bool correct(DatabaseTransaction &transaction, qint64 storedId) override;
    QString alreadyDoneText(qint64 storedId) const override;
    QString correctedText(qint64 storedId) const override;
    QString stepFailureText(Step step, const QString &reason) const override;

private:
    // The row an earlier try stored: the given key, or the id that try noted.
    QVariant rowKey(qint64 storedId) const;
    // "a=?, b=?" over the columns, and their values bound in that order.
    QString assignments() const;
    void bindColumns(QSqlQuery &query) const;
    [[nodiscard]] bool fail(DatabaseTransaction &transaction, const QSqlQuery &query);

    const Record m_record;
    const Texts m_texts;
    QString m_failedStatement;
};
