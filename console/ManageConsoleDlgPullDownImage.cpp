// The Inventory tab's "Pull down image": one stored signature or fault photo of a venue's
// console, read over the dialog's own console connection and shown.
#include "ManageConsoleDlg.h"

#include "ConsolePictureQuery.h"
#include "ConsoleTableResolver.h"
#include "DatabaseStatement.h"
#include "ImagePreview.h"
#include "ReadFailure.h"
#include "SelectVenueDlg.h"

#include <QGraphicsPixmapItem>
#include <QInputDialog>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>

void ManageConsoleDlg::on_pushButtonPullDownImage_clicked()
{
    bool ok = false;
    const QString kind = QInputDialog::getItem(nullptr, tr("Select Table"), tr("Select Table"),
                                               ConsolePictureQuery::kinds(), 0, false, &ok);
    if (!ok)
        return;

    const int venueId = SelectVenueDlg::getVenue(tr("Select Venue To Get Image From"), &venues);
    if (venueId == -1)
        return;

    const int recordId =
        QInputDialog::getInt(nullptr, tr("Select Index"), tr("What's the unique id of the record"),
                             0, 0, std::numeric_limits<int>::max(), 1, &ok);
    if (!ok)
        return;

    // Whatever keeps the picture from being shown is told, the same way as any read that
    // failed: an empty answer would read as a record without a picture.
    const QString what = tr("The picture of %1 record %2").arg(kind).arg(recordId);
    const auto notRead = [&what](const QString &reason) {
        TARNCommon::showReadFailure(nullptr, tr("Can't Load Image"), what, reason);
    };
    const QString venueName = venues.value(venueId).name;

    // The venue's table as the server spells it.
    const ConsoleTableResolver resolver(consoleDb);
    const QString venueTable = resolver.venueTable(kind, venueId);
    if (venueTable.isEmpty()) {
        notRead(resolver.listed()
                    ? tr("The console database has no %1 table for %2.").arg(kind, venueName)
                    : tr("The console database's tables could not be listed.\n%1")
                          .arg(consoleDb.withoutConnectionValues(consoleDb.db.lastError().text())));
        return;
    }
    const ConsolePictureQuery pictureQuery(kind, venueTable, recordId, venueId);
    if (!pictureQuery.isValid()) {
        notRead(tr("%1 is no kind of record that holds a picture.").arg(kind));
        return;
    }

    QSqlQuery query = DatabaseStatement::on(consoleDb.db);
    bool ran = query.prepare(pictureQuery.statement());
    if (ran) {
        for (const QVariant &value : pictureQuery.boundValues())
            query.addBindValue(value);
        ran = query.exec();
    }
    // A table without the picture column fails here with the server's words.
    if (!ran) {
        notRead(consoleDb.withoutConnectionValues(query.lastError().text()));
        return;
    }
    if (!query.next()) {
        notRead(tr("The %1 table of %2 holds no record %3.").arg(kind, venueName).arg(recordId));
        return;
    }

    const QImage picture = ConsolePictureQuery::pictureFromBytes(query.value(0).toByteArray());
    if (picture.isNull()) {
        notRead(tr("Sorry - this image can't be loaded either with the old or new way."));
        return;
    }

    ImagePreview preview;
    preview.addItem(new QGraphicsPixmapItem(QPixmap::fromImage(picture)));
    preview.exec();
}
