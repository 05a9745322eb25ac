#include "VenuePhotosPreviewDlg.h"
#include "ui_VenuePhotosPreviewDlg.h"

#include "BusyScreen.h"
#include "ReadFailure.h"
#include "ReplyReader.h"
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
QString photoCaption(const QString &stadiumName, const QString &serialNumber, const QDateTime &inspected)
{
    return QObject::tr("<b>Venue: </b>%1<br/>").arg(stadiumName.toHtmlEscaped())
           + QObject::tr("<b>Item: </b>%1<br/>").arg(serialNumber.toHtmlEscaped())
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

Kalvex::UrlMaker VenuePhotosPreviewDlg::previewsCall() const
{
    Kalvex::UrlMaker call("getStadiumEquipmentPhotoPreviews");
    for (int venueId : venueIds)
        call.query(QStringLiteral("stadiumIds"), venueId);
    const QString day = QDateTime(ui->calendarWidgetDate->selectedDate(), QTime(0, 0))
                            .toString(QLatin1String(RequestDateFormat));
    call.query(QStringLiteral("fromDateAsYYYYMMDDHHMM"), day);
    call.query(QStringLiteral("toDateAsYYYYMMDDHHMM"), day);
    call.query(QStringLiteral("scaleWidth"), QStringLiteral("150"));
    return call;
}

void VenuePhotosPreviewDlg::updateModel()
{
    TARNCommon::showBusyScreenText(true, tr("Fetching Images...Please wait..."));
    photosModel.clear();

    QString errorText;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("StadiumEquipment"), previewsCall(), &errorText, PhotosTimeoutMs);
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
    // Each venue's photos as the server sends them: photos told as anything but a list (or not
    // told at all), or a caption of another form, are not read, never a day without photos.
    struct Photo
    {
        QString caption;
        QString imageText;
    };
    QList<QPair<QString, QList<Photo>>> read;
    const Kalvex::ReplyReader reader(reply);
    for (const Kalvex::ReplyValue &venue : reader.resource().list()) {
        const QString stadiumName = venue[QStringLiteral("stadiumName")].text();
        QList<Photo> photos;
        // A photo's time is the venue's console clock, of a venue the reply names only by its
        // name: it is only shown as sent, so its fields are read on a fixed clock (UTC).
        for (const Kalvex::ReplyValue &photo : venue[QStringLiteral("itemsAndPhotos")].list())
            photos.append({photoCaption(stadiumName, photo[QStringLiteral("serialNumber")].text(),
                                        photo[QStringLiteral("dateTimeSystem")].dateTime(
                                            QStringLiteral("yyyy-MM-ddThh:mm:ss"), Kalvex::WallClock::Utc)),
                           photo[QStringLiteral("imageAsBase64")].optionalText()});
        read.append({stadiumName, photos});
    }
    if (reader.failed()) {
        TARNCommon::showBusyScreenText(false);
        const QString day = ui->calendarWidgetDate->selectedDate().toString(QStringLiteral("dd/MM/yyyy"));
        TARNCommon::showReadFailure(this, tr("Photos Not Read"), tr("The photos of %1").arg(day),
                                    reader.failure(), {ui->listViewPhotos});
        return;
    }
    TARNCommon::clearNotReadMark(ui->listViewPhotos);
    for (const auto &venue : qAsConst(read)) {
        photosModel.appendRow(rowItem(QStringLiteral("<h1>%1</h1>").arg(venue.first.toHtmlEscaped())));
        for (const Photo &photo : venue.second) {
            QStandardItem *item = rowItem(photo.caption);
            if (!photo.imageText.isEmpty()) {
                const QImage image = QImage::fromData(QByteArray::fromBase64(photo.imageText.toLatin1()));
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
