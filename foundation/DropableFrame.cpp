/*
 * Keeps a list of attachments in a three-column model (name, database id, size) and shows it in a
 * tree view. Local files come in by drop or through the file dialog, stored attachments by call,
 * and both end up in addEntry. Whether a row has an item in the id column tells the two kinds
 * apart later. The read-only flag and the maximum are checked where the user acts; the public add
 * methods do not check them.
 */
#include "DropableFrame.h"
#include "ui_DropableFrame.h"

#include "FittedMessageBox.h"
#include "IdIn.h"
#include "IdOut.h"
#include "ReadIdMetaType.h"

#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

// Resources of a static library must be registered by hand, outside any namespace.
static void registerDropableFrameResources()
{
    Q_INIT_RESOURCE(DropableFrame);
}

namespace Kalvex {

namespace {

const char *const FileIconPath = ":/Kalvex/DropableFrame/Resources/file.png";

// Runs from the model's data() for the size column and changes only the displayed text: an item
// holding 3000 shows as (2 Kb) while the item itself keeps 3000. Other roles pass through with
// handled left false.
QVariant formatSize(const QVariant &value, const QModelIndex &, int role, bool *handled)
{
    *handled = false;
    if (role != Qt::DisplayRole)
        return value;
    *handled = true;
    return DropableFrame::sizeText(value.toString().toLongLong());
}

} // namespace

DropableFrame::DropableFrame(QWidget *parent)
    : QFrame(parent)
    , ui(new Ui::DropableFrame)
{
    registerDropableFrameResources();
    registerReadIdMetaType();
    ui->setupUi(this);
    entries.setColumnCount(3);
    entries.formatters.insert(SizeColumn, formatSize);
    ui->treeViewAttachments->setModel(&entries);
    ui->treeViewAttachments->resizeColumnToContents(NameColumn);
    connect(ui->treeViewAttachments, &RightButtonTreeView::rightButtonPressed, this,
            &DropableFrame::showEntryMenu);
}

DropableFrame::~DropableFrame()
{
    delete ui;
}

// Each unit starts at two of its own size, so small values keep more digits: 2047 gives (2047 b),
// 2048 gives (2 Kb), 2097151 gives (2047 Kb) and 2097152 gives (2.0 Mb). Kilobytes are cut to
// whole numbers by the integer division; megabytes are rounded to one decimal. A negative size
// stands for an unknown one.
QString DropableFrame::sizeText(qint64 bytes)
{
    if (bytes < 0)
        return tr("(Filesize Unknown)");
    if (bytes < 2048)
        return tr("(%1 b)").arg(bytes);
    if (bytes < 2097152)
        return tr("(%1 Kb)").arg(bytes / 1024);
    return tr("(%1 Mb)").arg(double(bytes) / 1048576.0, 0, 'f', 1);
}

// The model takes ownership of the items. A null dbId leaves that cell without an item, which
// on_treeViewAttachments_doubleClicked relies on. The size is stored as plain digits because that
// method reads it back as a number.
void DropableFrame::addEntry(QStandardItem *name, QStandardItem *dbId, qint64 size)
{
    name->setIcon(QIcon(QLatin1String(FileIconPath)));
    // A stored attachment is the one entry kind with an item in the id column.
    entries.appendRow({name, dbId, new QStandardItem(QString::number(size))});
    ui->treeViewAttachments->setColumnHidden(DbIdColumn, true);
    ui->treeViewAttachments->resizeColumnToContents(NameColumn);
}

// Announces the new row with itemAdded, which addStoredAttachment does not do.
void DropableFrame::addLocalFile(const QString &path, qint64 size)
{
    auto *name = new QStandardItem(QDir::toNativeSeparators(path));
    addEntry(name, nullptr, size);
    emit itemAdded(name->text());
}

void DropableFrame::addStoredAttachment(Kalvex::ReadId attachmentDbId, const QString &name, qint64 size)
{
    addEntry(new QStandardItem(name), new QStandardItem(Kalvex::IdOut::text(attachmentDbId)), size);
}

void DropableFrame::clear()
{
    // Removing the rows keeps the three columns in place; the model's own clear() would drop them
    // as well.
    entries.removeRows(0, entries.rowCount());
}

// Returns the name column of every row in order: the native path for a local file, the given name
// for a stored attachment.
QStringList DropableFrame::attachmentPaths() const
{
    QStringList paths;
    for (int row = 0; row < entries.rowCount(); ++row)
        paths.append(entries.item(row, NameColumn)->text());
    return paths;
}

void DropableFrame::setReadOnly(bool readOnly)
{
    this->readOnly = readOnly;
    ui->pushButtonSelectAttachment->setEnabled(!readOnly);
    ui->pushButtonSelectAttachment->setVisible(!readOnly);
    ui->labelDropHere->setVisible(!readOnly);
}

void DropableFrame::setMaximumAttachments(int maximum)
{
    maximumAttachments = maximum;
}

bool DropableFrame::isFull() const
{
    // A maximum of -1 means no limit. With a maximum of 3 the frame is full from the third row on,
    // and with 0 it is full from the start.
    return maximumAttachments != -1 && entries.rowCount() >= maximumAttachments;
}

// Serves both drag handlers, since QDragEnterEvent derives from QDragMoveEvent. Returning without
// accepting makes Qt show that a drop is not possible here.
void DropableFrame::acceptDragUnlessRefused(QDragMoveEvent *event)
{
    if (readOnly || isFull())
        return;
    event->acceptProposedAction();
}

void DropableFrame::dragEnterEvent(QDragEnterEvent *event)
{
    acceptDragUnlessRefused(event);
}

void DropableFrame::dragMoveEvent(QDragMoveEvent *event)
{
    acceptDragUnlessRefused(event);
}

void DropableFrame::dropEvent(QDropEvent *event)
{
    if (readOnly || isFull())
        return;
    const QMimeData *data = event->mimeData();
    if (data->hasUrls()) {
        // The limit is checked once per drop: every file of this drop is added.
        const QList<QUrl> urls = data->urls();
        for (const QUrl &url : urls) {
            const QString path = QDir::toNativeSeparators(url.toLocalFile());
            addLocalFile(path, QFileInfo(path).size());
        }
    } else {
        // Read before the message box's event loop runs; logged once the user has been told.
        const QStringList formats = data->formats();
        FittedMessageBox::warning(nullptr, tr("Unknown Type"),
                                  tr("Sorry - I don't know how to handle that type of data.  Not "
                                     "added."),
                                  QMessageBox::Ok);
        qDebug() << "DropableFrame: dropped data of unknown type, formats" << formats;
    }
    event->acceptProposedAction();
}

void DropableFrame::on_pushButtonSelectAttachment_clicked()
{
    if (isFull()) {
        FittedMessageBox::critical(nullptr, tr("Maximum Attachments Reached"),
                                   tr("You can only add %1 attachments here.").arg(maximumAttachments));
        return;
    }
    const QStringList files = QFileDialog::getOpenFileNames(nullptr, QString(), QString(),
                                                            QString());
    for (const QString &file : files) {
        const QString path = QDir::toNativeSeparators(file);
        addLocalFile(path, QFileInfo(file).size());
    }
}

void DropableFrame::on_treeViewAttachments_doubleClicked(const QModelIndex &index)
{
    const int row = index.row();
    const QStandardItem *dbId = entries.item(row, DbIdColumn);
    // A local file has no id item, so double-clicking it emits nothing.
    if (!dbId)
        return;
    // The texts come from the items and not through the model's data(), so the size is still its
    // digits and not a text such as (2 Kb), which toLongLong would turn into 0.
    emit itemDoubleClicked(IdIn::fromText(dbId->text()), entries.item(row, NameColumn)->text(),
                           entries.item(row, SizeColumn)->text().toLongLong());
}

void DropableFrame::showEntryMenu(const QModelIndex &index)
{
    if (readOnly || !index.isValid())
        return;
    QMenu menu;
    QAction *remove = menu.addAction(tr("Remove Entry"));
    // The menu runs its own event loop, in which rows may be added or removed. The persistent
    // index follows its row through such changes and turns invalid if the row goes, so the wrong
    // entry is not removed.
    const QPersistentModelIndex entry(index);
    if (menu.exec(QCursor::pos()) == remove && entry.isValid())
        entries.removeRow(entry.row());
}

} // namespace Kalvex
