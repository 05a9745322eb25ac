#pragma once

#include "VenueRecord.h"
#include "ui_BackupsDlg.h"

#include <QDateTime>
#include <QDialog>
#include <QMap>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

// Shows, per venue, the database backups that the object storage holds: how many, the newest,
// whether it is newer than a chosen day and, on request, how large it is.
class BackupsDlg : public QDialog
{
    Q_OBJECT

public:
    // The map is copied.
    explicit BackupsDlg(const QMap<int, VenueRecord> &venues, QWidget *parent = nullptr);

    // Lists the bucket and rebuilds the venue rows with their backups, newest first.
    void loadBackups();

    // The part of a backup's object name that names the venue: "tarn_" and the venue's name
    // without blanks, in lower case.
    static QString venueKey(const QString &venueName);
    // A backup's object name is "[folder/]<venue key>_<yyyyMMddhhmm>[.extension]"; the venue
    // key may itself hold "_" and ".", so the last "_" of the name ends it.
    // The venue key of a backup's object name; empty when the name has no "_".
    static QString backupKey(const QString &objectName);
    // The time written in a backup's object name, read on a fixed clock (UTC) that skips no
    // hour; invalid when the name holds none.
    static QDateTime backupTime(const QString &objectName);

private slots:
    void on_pushButtonRefresh_clicked();
    void on_pushButtonRefreshWithFileSizes_clicked();
    void on_lineEditVenueFilter_textChanged(const QString &text);
    void backupProcessFinished(const QString &text);

private:
    // Every venue row saying that its backups could not be read, and no total.
    void showUnreadBackups();

    Ui::BackupsDlg ui;
    QStandardItemModel backupsModel;
    QMap<int, VenueRecord> venues;
    QSortFilterProxyModel *proxyModel;
    bool showFileSizes = false;
    // The storage's error text of the call under way, while it failed.
    QString storageFailure;
};
