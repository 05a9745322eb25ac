#include "InventoryDataModel.h"

#include "FittedMessageBox.h"
#include "NumberText.h"
#include "ReadFailure.h"
#include "ReplyReader.h"
#include "TARNServer.h"

#include <QColor>
#include <QDate>
#include <QDebug>
#include <QHash>
#include <QJsonObject>
#include <QProgressDialog>
#include <QUrl>
#include <QUrlQuery>

using Kalvex::FittedMessageBox;

namespace {

const int InventoryTimeoutMs = 100000;
const int OperatingHoursTimeoutMs = 10000;
const int LastInspectionLimitDays = 28;
const int AnnualInspectionLimitDays = 308;

// Serial number to operating-hours tool tip, for the whole run: the first hover over an item
// decides its tip, so each serial number costs one request at most.
QHash<QString, QString> &operatingHoursCache()
{
    static QHash<QString, QString> cache;
    return cache;
}

const QStringList &jsonKeys()
{
    static const QStringList keys = {
        QStringLiteral("equipmentCode"), QStringLiteral("equipmentName"),
        QStringLiteral("serialNumber"), QStringLiteral("stadiumName"),
        QStringLiteral("dateDeployedToStadium"), QStringLiteral("lastInspectionDateTime"),
        QStringLiteral("lastAnnualInspectionDateTime"), QStringLiteral("numSuppDocs"),
        QStringLiteral("equipmentType"), QStringLiteral("numTrainingDocs")};
    return keys;
}

// A date written as "yyyyMMdd" and read as a number, so dates compare as numbers; 0 when
// there is no date.
int dateNumber(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")).toInt() : 0;
}

int displayedDateNumber(const QModelIndex &index, int column)
{
    const QString text = index.sibling(index.row(), column).data(Qt::DisplayRole).toString();
    return dateNumber(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")));
}

QString fetchOperatingHoursToolTip(const QString &serialNumber)
{
    QString errorText;
    // The serial number comes from data: one segment, it can only name the item, never change
    // the request's path or query.
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Equipment"), Kalvex::UrlMaker("operatingHours").segment(serialNumber), &errorText,
        OperatingHoursTimeoutMs);
    const QString replyError = Kalvex::APICall::getErrorMessage(reply, errorText);
    if (!replyError.isEmpty()) {
        qDebug() << "Error getting operating hours";
        qDebug() << "Call Error: " << errorText;
        qDebug() << replyError;
        return QString();
    }
    // The totals as the server sends them: a reply without them, or with totals of another
    // form, says they were not read, never "0 hours".
    const Kalvex::ReplyReader reader(reply);
    const Kalvex::ReplyValue hours = reader.resource().object();
    const double operatingHours = hours[QStringLiteral("totalOperatingTimeHours")].number();
    const qint64 sessions = hours[QStringLiteral("totalNumberOfOperatingDays")].count();
    if (reader.failed()) {
        qDebug() << "Error getting operating hours";
        qDebug().noquote() << reader.failure();
        return QObject::tr("The operating time of <b>%1</b> could not be read.<br/>%2")
            .arg(serialNumber.toHtmlEscaped(), reader.failure().toHtmlEscaped());
    }
    return QObject::tr("Total operating time for <b>%1</b><br/><em>%2 hours</em><br/>%3 sessions")
        .arg(serialNumber.toHtmlEscaped(), Kalvex::numberText(operatingHours), QString::number(sessions));
}

} // namespace

QVariant formatDates(const QVariant &value, const QModelIndex &index, int role, bool *handled)
{
    *handled = false;
    if (role != Qt::DisplayRole)
        return value;
    *handled = true;
    const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
    // A value that is no date shows as the server sent it: a blank would pass for an item never
    // inspected or deployed.
    if (!date.isValid())
        return value;
    if (index.column() == InventoryDataModel::DateDeployedColumn)
        return date.toString(QStringLiteral("ddd MMM d yyyy"));
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QVariant inspectionAgeColour(const QVariant &value, const QModelIndex &index, int role,
                             bool *handled)
{
    *handled = false;
    if (role != Qt::ForegroundRole)
        return value;
    *handled = true;
    const QDate today = QDate::currentDate();
    if (index.column() == InventoryDataModel::LastAnnualInspectionColumn) {
        const int annual = displayedDateNumber(index, InventoryDataModel::LastAnnualInspectionColumn);
        if (annual < dateNumber(today.addDays(-AnnualInspectionLimitDays)))
            return QColor(Qt::magenta);
        return value;
    }
    const QModelIndex lastInspected = index.sibling(index.row(), InventoryDataModel::LastInspectedColumn);
    if (lastInspected.data(Qt::DisplayRole).toString().isEmpty()) {
        const QModelIndex deployed = index.sibling(index.row(), InventoryDataModel::DateDeployedColumn);
        // Neither inspected nor deployed: nothing to be overdue for.
        if (deployed.data(Qt::DisplayRole).toString().isEmpty())
            return value;
    }
    const int inspected = displayedDateNumber(index, InventoryDataModel::LastInspectedColumn);
    if (inspected < dateNumber(today.addDays(-LastInspectionLimitDays)))
        return QColor(Qt::red);
    return value;
}

QVariant operatingHoursToolTip(const QVariant &value, const QModelIndex &index, int role,
                               bool *handled)
{
    *handled = false;
    if (role != Qt::ToolTipRole)
        return value;
    *handled = true;
    const QString serialNumber =
        index.sibling(index.row(), InventoryDataModel::SerialNumberColumn).data(Qt::DisplayRole).toString();
    QHash<QString, QString> &cache = operatingHoursCache();
    auto found = cache.constFind(serialNumber);
    if (found != cache.constEnd())
        return found.value();
    // A failed request is remembered as an empty tip too, so it is not asked again.
    const QString toolTip = fetchOperatingHoursToolTip(serialNumber);
    cache.insert(serialNumber, toolTip);
    return toolTip;
}

InventoryDataModel::InventoryDataModel()
{
    formatters.insert(DateDeployedColumn, &formatDates);
    formatters.insert(LastInspectedColumn, &formatDates);
    formatters.insert(LastAnnualInspectionColumn, &formatDates);
    for (int column : {LastAnnualInspectionColumn, CodeColumn, NameColumn, SerialNumberColumn,
                       StadiumColumn, DateDeployedColumn, LastInspectedColumn, SuppDocsColumn,
                       TrainingDocsColumn})
        formatters.insert(column, &inspectionAgeColour);
    formatters.insert(AllColumns, &operatingHoursToolTip);
}

InventoryDataModel::~InventoryDataModel() = default;

bool InventoryDataModel::populateData(QProgressDialog *busyDialog, int stadiumId, QString country,
                                      const QList<Filter> &rowFilters)
{
    Kalvex::UrlMaker call("getStadiumInventoryAndInspectionInfo");
    if (stadiumId != -1)
        call.query(QStringLiteral("stadiumId"), stadiumId);
    if (!country.isEmpty())
        call.query(QStringLiteral("country"), country);

    QString errorText;
    QByteArray reply = TARNServer::instance()->getCall(QStringLiteral("Inventory"), call, &errorText,
                                                       InventoryTimeoutMs);
    const auto tellFailure = [](const QString &why) {
        // The views of the model are the caller's to mark.
        TARNCommon::showReadFailure(
            nullptr, tr("Error Getting Information"), tr("The inventory"),
            tr("Sorry - I couldn't access the inventory information.  Please try again.\n\n%1").arg(why));
        return false;
    };
    QString replyError = Kalvex::APICall::getListErrorMessage(reply, errorText);
    // A message of another form than a text is no word of the server's: the read fails.
    const Kalvex::ReplyReader reader(reply);
    const QString message = replyError.isEmpty() ? Kalvex::APICall::getMessage(reader) : QString();
    if (replyError.isEmpty() && reader.failed())
        replyError = reader.failure();
    if (!replyError.isEmpty()) {
        qDebug() << "Error getting Stadiums Inventory and Inspection Data";
        qDebug() << "Call Error: " << errorText;
        qDebug() << replyError;
        return tellFailure(replyError);
    }
    if (!message.isEmpty()) {
        FittedMessageBox::warning(nullptr, tr("Warning"),
                                  tr("There was a message from getting data.  I am continuing anyway.  "
                                     "The message was:\n\n%1")
                                      .arg(message),
                                  QMessageBox::Ok);
    }
    if (busyDialog)
        busyDialog->setLabelText(tr("Rendering Data"));

    // The server writes this where an item has no date (with a time or without); without it the
    // cell stays empty.
    reply.replace("0001-01-01T00:00:00", "");
    reply.replace("0001-01-01", "");
    // A reply without its list of items is no inventory without items; an item's serial number
    // is what its menus and tool tip ask by, so an item without it is not read.
    const Kalvex::ReplyReader items(reply, QStringLiteral("/api/Inventory/getStadiumInventoryAndInspectionInfo"));
    if (!populateFromReply(items.resource(), jsonKeys(), rowFilters, {{QStringLiteral("serialNumber"), Required::Shown}})) {
        qDebug() << "Error reading Stadiums Inventory and Inspection Data";
        qDebug().noquote() << items.failure();
        return tellFailure(items.failure());
    }
    setHorizontalHeaderLabels({tr("Code"), tr("Name"), tr("Serial No"), tr("Stadium"),
                               tr("Date Deployed"), tr("Last Inspected"),
                               tr("Last Annual Inspection"),
                               tr("Num Supp Docs -specific(general)"), tr("Equipment Type"),
                               tr("Num Training Docs")});
    return true;
}
