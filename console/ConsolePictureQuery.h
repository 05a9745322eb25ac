#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The statement that reads one stored picture (a staff signature or a fault photo) from a
// venue's console table, and the reading of the stored bytes as a picture.
class ConsolePictureQuery
{
public:
    // The record kinds that hold pictures, by their base table names, in the order offered.
    static QStringList kinds();

    // venueTable is the venue's table of the kind as the server spells it. The table and
    // column names come only from the fixed kinds; the ids are bound, never written in.
    ConsolePictureQuery(const QString &kind, const QString &venueTable, int recordId,
                        int venueId);

    // False for a kind that is not one of kinds().
    bool isValid() const { return !m_statement.isEmpty(); }
    QString statement() const { return m_statement; }
    // In statement order: the record id, then the venue id where the kind has a venue column.
    QVariantList boundValues() const { return m_boundValues; }

    // The picture from the stored bytes: an image file as it is, else its Base64 text; a null
    // image when they are neither.
    static QImage pictureFromBytes(const QByteArray &bytes);

private:
    QString m_statement;
    QVariantList m_boundValues;
};
