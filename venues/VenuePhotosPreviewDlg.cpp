#include "VenuePhotosPreviewDlg.h"
#include "ui_VenuePhotosPreviewDlg.h"

#include "BusyScreen.h"
#include "ReadFailure.h"
#include "RichTextItemDelegate.h"
#include "TARNServer.h"
#include "WindowSettings.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>

namespace {

const char *const SettingsGroup = "VenuePhotosPreviewDlg";
const int PhotosTimeoutMs = 20000;
const char *const RequestDateFormat = "yyyyMMddhhmm";

QStandardItem *rowItem(const QString &html)
{
    auto *item = new QStandardItem(html);
    item->setEditable(false);
    return item;
}

// The photo's caption; names and serial numbers come from the venues' consoles and are painted
// as HTML, so they are escaped to show as typed.
QString photoCaption(const QString &stadiumName, const QJsonObject &photo)
{
    const QDateTime inspected = QDateTime::fromString(
        photo.value(QStringLiteral("dateTimeSystem")).toString(),
        QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    return QObject::tr("<b>Venue: </b>%1<br/>").arg(stadiumName.toHtmlEscaped())
           + QObject::tr("<b>Item: </b>%1<br/>")
                 .arg(photo.value(QStringLiteral("serialNumber")).toString().toHtmlEscaped())
           + QObject::tr("<b>Inspection Date/Time: </b>%1<br/>")
                 .arg(inspected.toString(QStringLiteral("dd/MM/yy hh:mm")));
}

} // namespace

VenuePhotosPreviewDlg::VenuePhotosPreviewDlg(const QList<int> &venueIds, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::VenuePhotosPreviewDlg)
    , venueIds(venueIds)
{
    ui->setupUi(this);

    proxyModel.setSourceModel(&photosModel);
    proxyModel.setFilterCaseSensitivity(Qt::CaseInsensitive);

    ui->calendarWidgetDate->setMaximumDate(QDate::currentDate());
    ui->calendarWidgetDate->setSelectedDate(QDate::currentDate());

    ui->listViewPhotos->setModel(&proxyModel);
    ui->listViewPhotos->setItemDelegate(new Kalvex::RichTextItemDelegate(this));

    connect(ui->calendarWidgetDate, &QCalendarWidget::clicked, this,
            &VenuePhotosPreviewDlg::updateModel);
    updateModel();

    Kalvex::WindowSettings settings{QLatin1String(SettingsGroup)};
    settings.restoreWindowGeometry(this);
}

VenuePhotosPreviewDlg::~VenuePhotosPreviewDlg()
{
    {
        Kalvex::WindowSettings settings{QLatin1String(SettingsGroup)};
        settings.saveWindowGeometry(this);
    }
    delete ui;
}

QUrlQuery VenuePhotosPreviewDlg::requestQuery() const
{
    QUrlQuery query;
    for (int venueId : venueIds)
        query.addQueryItem(QStringLiteral("stadiumIds"), QString::number(venueId));
    const QString day = QDateTime(ui->calendarWidgetDate->selectedDate(), QTime(0, 0))
                            .toString(QLatin1String(RequestDateFormat));
    query.addQueryItem(QStringLiteral("fromDateAsYYYYMMDDHHMM"), day);
    query.addQueryItem(QStringLiteral("toDateAsYYYYMMDDHHMM"), day);
    query.addQueryItem(QStringLiteral("scaleWidth"), QStringLiteral("150"));
    return query;
}

void VenuePhotosPreviewDlg::updateModel()
{
    TARNCommon::showBusyScreenText(true, tr("Fetching Images...Please wait..."));
    photosModel.clear();

    QString errorText;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("StadiumEquipment"), QStringLiteral("getStadiumEquipmentPhotoPreviews"),
        requestQuery(), &errorText, PhotosTimeoutMs);
    qDebug() << "Photo previews reply size" << reply.size();

    const QString replyError = Kalvex::APICall::getListErrorMessage(reply, errorText);
    if (!replyError.isEmpty()) {
        qDebug() << "Error getting Photos";
        qDebug() << "Call Error: " << errorText;
        qDebug() << replyError;
        TARNCommon::showBusyScreenText(false);
        // An empty list would read as a day without photos.
        const QString day = ui->calendarWidgetDate->selectedDate().toString(QStringLiteral("dd/MM/yyyy"));
        TARNCommon::showReadFailure(this, tr("Photos Not Read"), tr("The photos of %1").arg(day),
                                    replyError, {ui->listViewPhotos});
        return;
    }
    TARNCommon::clearNotReadMark(ui->listViewPhotos);

    const QJsonArray venues = Kalvex::APICall::getResourceArray(reply);
    for (const QJsonValue &venueValue : venues) {
        const QJsonObject venue = venueValue.toObject();
        const QString stadiumName = venue.value(QStringLiteral("stadiumName")).toString();
        photosModel.appendRow(
            rowItem(QStringLiteral("<h1>%1</h1>").arg(stadiumName.toHtmlEscaped())));

        const QJsonArray photos = venue.value(QStringLiteral("itemsAndPhotos")).toArray();
        for (const QJsonValue &photoValue : photos) {
            const QJsonObject photo = photoValue.toObject();
            QStandardItem *item = rowItem(photoCaption(stadiumName, photo));
            const QString imageText = photo.value(QStringLiteral("imageAsBase64")).toString();
            if (!imageText.isEmpty()) {
                const QImage image =
                    QImage::fromData(QByteArray::fromBase64(imageText.toLatin1()));
                // A photo that does not decode leaves its caption without a picture.
                if (!image.isNull())
                    item->setData(QPixmap::fromImage(image), Qt::DecorationRole);
            }
            photosModel.appendRow(item);
        }
    }
    TARNCommon::showBusyScreenText(false);
}

void VenuePhotosPreviewDlg::on_lineEditFilter_textChanged(const QString &text)
{
    proxyModel.setFilterWildcard(text);
}
