#pragma once

#include "CustomFormatStandardItemModel.h"
#include "ReadId.h"

#include <QFrame>
#include <QStringList>

class QDragMoveEvent;

namespace Ui {
class DropableFrame;
}

namespace Kalvex {

// An attachment list: local files are added by dropping them on the frame or choosing them
// in a file dialog, attachments already stored on the server by the owning dialog. Every
// entry shows its size; entries can be removed through a context menu.
class DropableFrame : public QFrame
{
    Q_OBJECT
public:
    explicit DropableFrame(QWidget *parent = nullptr);
    ~DropableFrame() override;

    void addLocalFile(const QString &path, qint64 size);
    void addStoredAttachment(Kalvex::ReadId attachmentDbId, const QString &name, qint64 size);
    void clear();
    // Column-0 texts in row order: native paths of local files, names of stored ones.
    QStringList attachmentPaths() const;
    void setReadOnly(bool readOnly);
    // -1 for no limit.
    void setMaximumAttachments(int maximum);

    // "(2047 b)", "(2 Kb)", "(2.0 Mb)" or "(Filesize Unknown)".
    static QString sizeText(qint64 bytes);

signals:
    void itemAdded(QString path);
    // Kalvex::ReadId in full: moc records the type by its written name, which
    // registerReadIdMetaType makes known to Qt's meta types.
    void itemDoubleClicked(Kalvex::ReadId dbId, QString name, qlonglong size);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void on_pushButtonSelectAttachment_clicked();
    void on_treeViewAttachments_doubleClicked(const QModelIndex &index);
    void showEntryMenu(const QModelIndex &index);

private:
    enum Column { NameColumn = 0, DbIdColumn = 1, SizeColumn = 2 };

    bool isFull() const;
    void acceptDragUnlessRefused(QDragMoveEvent *event);
    void addEntry(QStandardItem *name, QStandardItem *dbId, qint64 size);

    Ui::DropableFrame *ui;
    CustomFormatStandardItemModel entries;
    bool readOnly = false;
    int maximumAttachments = -1;
};

} // namespace Kalvex
