#include "BackupsDlg.h"

#include "AutoToolTipDelegate.h"
#include "BusyScreen.h"
#include "ReadFailure.h"
#include "ReadFailureGathering.h"
#include "TARNBackupProcess.h"
#include "WallClock.h"

#include <QBrush>
#include <QByteArray>
#include <QCoreApplication>
#include <QPair>
#include <QSet>
#include <QVector>

#include <algorithm>

namespace {

const qint64 SmallBackupBytes = 10000;

// Pure green text does not read on a white background.
const QColor HighlightColour = QColor(Qt::darkGreen);

QStandardItem *cell(const QString &text, const QColor &colour)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    item->setForeground(QBrush(colour));
    return item;
}

// Keeps the busy screen painting during the load; the user's clicks wait until it is done.
void keepPainting()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

BackupsDlg::BackupsDlg(const QMap<int, VenueRecord> &venues, QWidget *parent)
    : QDialog(parent)
    , venues(venues)
    , proxyModel(new QSortFilterProxyModel(this))
{
    TARNCommon::showBusyScreenText(true, tr("Loading...Please Wait"));
    ui.setupUi(this);
    proxyModel->setSourceModel(&backupsModel);
    ui.treeViewVenueBackups->setModel(proxyModel);
    // A backup line wider than the dialog shows whole as a tool tip.
    ui.treeViewVenueBackups->setItemDelegate(
        new Kalvex::AutoToolTipDelegate(ui.treeViewVenueBackups, true));
    ui.dateEditHihghlightBackupsAfter->setDate(QDate::currentDate().addDays(-1));

    loadBackups();

    proxyModel->sort(0, Qt::AscendingOrder);
    proxyModel->setFilterKeyColumn(-1);
    proxyModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    TARNCommon::showBusyScreenText(false);
}

QString BackupsDlg::venueKey(const QString &venueName)
{
    QString name = venueName;
    return QStringLiteral("tarn_%1").arg(name.remove(QLatin1Char(' ')).toLower());
}

namespace {

// A backup's object name cut at its last "_": the venue key, and the time with the extension.
QPair<QString, QString> backupNameParts(const QString &objectName)
{
    const QString fileName = objectName.mid(objectName.lastIndexOf(QLatin1Char('/')) + 1);
    const int separator = fileName.lastIndexOf(QLatin1Char('_'));
    if (separator < 0)
        return {};
    return {fileName.left(separator), fileName.mid(separator + 1)};
}

} // namespace

QString BackupsDlg::backupKey(const QString &objectName)
{
    return backupNameParts(objectName).first;
}

QDateTime BackupsDlg::backupTime(const QString &objectName)
{
    // The time of the clock that named the backup: compared only with the other backups' and
    // by its day, on a clock that skips no hour, so a backup named in an hour this computer's
    // clock skips is still the newest.
    const QString timeAndExtension = backupNameParts(objectName).second;
    return Kalvex::WallClock::parsed(timeAndExtension.section(QLatin1Char('.'), 0, 0),
                                     QStringLiteral("yyyyMMddhhmm"), Kalvex::WallClock::Utc);
}

namespace {

// A venue's backups newest first by the time in their names: the names alone do not sort by
// time once folders ("daily/", "weekly/") stand before them. A name without a time cannot be
// told to be newer than any other, so such names come last; equal times keep their order.
QStringList newestFirst(const QStringList &objectNames)
{
    QVector<QPair<QDateTime, QString>> timed;
    timed.reserve(objectNames.size());
    for (const QString &name : objectNames)
        timed.append({BackupsDlg::backupTime(name), name});
    std::stable_sort(timed.begin(), timed.end(), [](const auto &left, const auto &right) {
        if (left.first.isValid() != right.first.isValid())
            return left.first.isValid();
        return left.first > right.first;
    });
    QStringList sorted;
    sorted.reserve(timed.size());
    for (const auto &backup : qAsConst(timed))
        sorted.append(backup.second);
    return sorted;
}

} // namespace

void BackupsDlg::loadBackups()
{
    backupsModel.clear();
    // Named columns; clear() leaves the numbers "1" and "2" in their place.
    backupsModel.setHorizontalHeaderLabels({tr("Venue"), tr("Backups")});

    TARNBackupProcess process(QCA::SecureArray(QByteArrayLiteral("localhost")), this);
    connect(&process, &TARNBackupProcess::finished, this, &BackupsDlg::backupProcessFinished);
    // The sizes that could not be fetched are told together, in one box.
    TARNCommon::ReadFailureGathering failures(this);

    // A listing that failed is no empty bucket: the venues then show that their backups could
    // not be read, and nothing is counted.
    storageFailure.clear();
    QStringList objectNames = process.listBackups();
    if (!storageFailure.isEmpty()) {
        TARNCommon::showReadFailure(this, tr("Backup Result"), tr("The backups"), storageFailure);
        showUnreadBackups();
        return;
    }
    objectNames.sort(Qt::CaseSensitive);
    std::reverse(objectNames.begin(), objectNames.end());
    // The bucket holds every venue's backups: the total counts those of the venues listed,
    // the only ones this dialog may show, each once, however many venues share its key.
    QSet<QString> listedBackups;

    const QDate highlightDay = ui.dateEditHihghlightBackupsAfter->date();
    for (auto venue = venues.cbegin(); venue != venues.cend(); ++venue) {
        keepPainting();
        // Keys are compared whole, so a venue whose key begins another venue's key
        // ("tarn_north" in "tarn_north_shore") never takes that venue's backups.
        const QString key = venueKey(venue->name);
        QStringList matches;
        for (const QString &name : qAsConst(objectNames)) {
            if (backupKey(name) == key)
                matches.append(name);
        }
        for (const QString &name : qAsConst(matches))
            listedBackups.insert(name);
        matches = newestFirst(matches);

        QColor rowColour(Qt::black);
        QColor backupColour(Qt::black);
        if (!matches.isEmpty()) {
            const QDateTime newest = backupTime(matches.first());
            if (newest.isValid() && newest.date() > highlightDay) {
                rowColour = HighlightColour;
                backupColour = HighlightColour;
            }
        }

        QString sizeText;
        if (!matches.isEmpty() && showFileSizes) {
            storageFailure.clear();
            const qint64 size = process.backupFileSize(matches.first());
            if (size < 0) {
                // A size that was not fetched is no size: it is neither small nor shown.
                sizeText = tr(" size not read");
                TARNCommon::showReadFailure(
                    this, tr("Backup Result"), tr("The size of the newest backup of %1").arg(venue->name),
                    storageFailure.isEmpty() ? tr("The storage gave no size for %1.").arg(matches.first())
                                             : storageFailure);
            } else {
                sizeText = tr(" %1 bytes").arg(size);
                if (size < SmallBackupBytes)
                    rowColour = QColor(Qt::red);
            }
        }

        QStandardItem *venueItem =
            cell(QStringLiteral("%1 (%2)").arg(venue->name, venue->userId), rowColour);
        backupsModel.appendRow(
            {venueItem, cell(tr("Backups - %1 (Last %2)%3")
                                 .arg(QString::number(matches.size()),
                                      matches.isEmpty() ? tr("<None>") : matches.first(), sizeText),
                             rowColour)});
        for (const QString &name : qAsConst(matches)) {
            keepPainting();
            venueItem->appendRow({cell(QString(), backupColour), cell(name, backupColour)});
        }
    }
    ui.labelNumBackups->setText(QString::number(listedBackups.size()));
    // The venue names read whole; the backups column takes the rest.
    ui.treeViewVenueBackups->resizeColumnToContents(0);
}

void BackupsDlg::showUnreadBackups()
{
    ui.labelNumBackups->setText(TARNCommon::notReadText());
    for (const VenueRecord &venue : qAsConst(venues)) {
        backupsModel.appendRow({cell(QStringLiteral("%1 (%2)").arg(venue.name, venue.userId), Qt::black),
                                cell(tr("Backups could not be read"), Qt::black)});
    }
    ui.treeViewVenueBackups->resizeColumnToContents(0);
}

void BackupsDlg::backupProcessFinished(const QString &text)
{
    // Every text the process sends is a storage error, told with what it kept from being read.
    if (!text.isEmpty())
        storageFailure = text;
}

void BackupsDlg::on_pushButtonRefresh_clicked()
{
    TARNCommon::showBusyScreenText(true, tr("Loading...Please Wait"));
    loadBackups();
    TARNCommon::showBusyScreenText(false);
}

void BackupsDlg::on_pushButtonRefreshWithFileSizes_clicked()
{
    showFileSizes = true;
    TARNCommon::showBusyScreenText(true, tr("Loading...Please Wait"));
    loadBackups();
    TARNCommon::showBusyScreenText(false);
    showFileSizes = false;
}

void BackupsDlg::on_lineEditVenueFilter_textChanged(const QString &text)
{
    proxyModel->setFilterWildcard(text);
    ui.treeViewVenueBackups->expandAll();
}
