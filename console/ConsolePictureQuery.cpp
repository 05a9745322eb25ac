/*
 * Builds the SELECT for one stored picture from a fixed table of kinds, and decodes the stored
 * bytes. The constructor appends each placeholder together with its bound value, so their order
 * matches. An unknown kind matches no entry and leaves the statement empty, which isValid()
 * reports.
 */
#include "ConsolePictureQuery.h"

namespace {

struct PictureKind
{
    const char *baseName;
    const char *idColumn;
    const char *venueColumn; // null: the table holds one venue's rows only
    const char *pictureColumn;
};

const PictureKind Kinds[] = {
    {"InventoryFaultImage", "inventoryFaultImageDbId", nullptr, "image"},
    {"Staff", "staffDbId", "stadiumId", "signature"},
    {"StaffSignon", "staffSignonDbId", "stadiumId", "signature"},
    {"StaffTrainingDocuments", "staffTrainingDocumentsDbId", "stadiumId", "signature"},
};

} // namespace

QStringList ConsolePictureQuery::kinds()
{
    QStringList names;
    for (const PictureKind &kind : Kinds)
        names.append(QLatin1String(kind.baseName));
    return names;
}

ConsolePictureQuery::ConsolePictureQuery(const QString &kind, const QString &venueTable,
                                         int recordId, int venueId)
{
    for (const PictureKind &known : Kinds) {
        if (kind != QLatin1String(known.baseName))
            continue;
        m_statement = QStringLiteral("SELECT %1 FROM %2 WHERE %3=? ")
                          .arg(QLatin1String(known.pictureColumn), venueTable,
                               QLatin1String(known.idColumn));
        m_boundValues.append(recordId);
        // "Staff" ends in "WHERE staffDbId=?  AND stadiumId=?" with two values;
        // "InventoryFaultImage" has no venue column and binds the record id alone.
        if (known.venueColumn) {
            m_statement += QStringLiteral(" AND %1=?").arg(QLatin1String(known.venueColumn));
            m_boundValues.append(venueId);
        }
        return;
    }
}

QImage ConsolePictureQuery::pictureFromBytes(const QByteArray &bytes)
{
    // Older consoles stored the image file, newer ones its Base64 text.
    QImage picture = QImage::fromData(bytes);
    // Base64 comes second because fromBase64() skips invalid characters instead of failing, so it
    // would turn a raw image into junk.
    if (picture.isNull())
        picture = QImage::fromData(QByteArray::fromBase64(bytes));
    return picture;
}
