#pragma once

#include "LinkedFault.h"
#include "RepeatableWrite.h"

#include <QDateTime>
#include <QList>
#include <QString>

class QSqlQuery;
class TARNConsoleDB_Public;

// One data record about an item as the data record dialog shows it.
struct EquipmentDataRecordValues
{
    QString serialNumber;
    QDateTime addedUtc;
    QString summary;
    QString text;
    QList<int> documentDbIds;
    QList<LinkedFault> linkedFaults;
};

// A data record with its links to documents and faults, written to the console database as
// one change. The tries of one attempt store the record once; a try whose window was changed
// after an unknown outcome (a document or fault linked, the text edited) puts its values and
// links into the record that the earlier try stored.
class EquipmentDataRecordWrite : public RepeatableWrite
{
public:
    // errorText receives the text of the box that tells a failure or an earlier try.
    EquipmentDataRecordWrite(TARNConsoleDB_Public &consoleDb,
                             const EquipmentDataRecordValues &values, QString &errorText);

    // True when the failure was the links' (told as "Error Adding Mapping").
    bool linksFailed() const { return m_linksFailed; }

protected:
    QString request() const override;
    bool lock(DatabaseTransaction &transaction) override;
    bool write(DatabaseTransaction &transaction, qint64 &storedId) override;
    bool holdsTheseValues(DatabaseTransaction &transaction, qint64 storedId, bool &same) override;
    bool correct(DatabaseTransaction &transaction, qint64 storedId) override;
    QString alreadyDoneText(qint64 storedId) const override;
    QString correctedText(qint64 storedId) const override;
    QString stepFailureText(Step step, const QString &reason) const override;

private:
    // The record's five columns in the order of its INSERT and UPDATE.
    void bindRecordValues(QSqlQuery &query) const;
    [[nodiscard]] bool insertLinks(DatabaseTransaction &transaction, qint64 recordId);
    // Append the text of the failure's box: the record's, with the driver's reason where
    // one is worth telling, or the links'. Both give false.
    [[nodiscard]] bool failRecord(const QString &reason);
    [[nodiscard]] bool failLinks(const QString &reason);

    const EquipmentDataRecordValues &m_values;
    bool m_linksFailed = false;
};
