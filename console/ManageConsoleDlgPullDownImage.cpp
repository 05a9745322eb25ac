// The Inventory tab's "Pull down image": one stored signature or fault photo of a venue's
// console, read over the dialog's own console connection and shown.
#include "ManageConsoleDlg.h"

#include "ConsolePictureQuery.h"
#include "ConsoleTableResolver.h"
#include "DatabaseStatement.h"
#include "FittedMessageBox.h"
#include "ImagePreview.h"
#include "SelectVenueDlg.h"

#include <QGraphicsPixmapItem>
#include <QInputDialog>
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

    // The venue's table as the server spells it; a venue without one has nothing to show.
    const QString venueTable = ConsoleTableResolver(consoleDb).venueTable(kind, venueId);
    if (venueTable.isEmpty())
        return;
    const ConsolePictureQuery pictureQuery(kind, venueTable, recordId, venueId);
    if (!pictureQuery.isValid())
        return;

    QSqlQuery query = DatabaseStatement::on(consoleDb.db);
    if (!query.prepare(pictureQuery.statement()))
        return;
    for (const QVariant &value : pictureQuery.boundValues())
        query.addBindValue(value);
    // A table without the picture column, or no such record, shows nothing.
    if (!query.exec() || !query.next())
        return;

    const QImage picture = ConsolePictureQuery::pictureFromBytes(query.value(0).toByteArray());
    if (picture.isNull()) {
        Kalvex::FittedMessageBox::critical(
            nullptr, tr("Can't Load Image"),
            tr("Sorry - this image can't be loaded either with the old or new way."));
        return;
    }

    ImagePreview preview;
    preview.addItem(new QGraphicsPixmapItem(QPixmap::fromImage(picture)));
    preview.exec();
}
