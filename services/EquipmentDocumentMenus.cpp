#include "EquipmentDocumentMenus.h"

#include "ApiListLoad.h"
#include "BusyScreen.h"
#include "ClockHelpers.h"
#include "DesktopOpener.h"
#include "IdOut.h"
#include "ReadFailure.h"
#include "ReplyReader.h"
#include "SignedScriptCalls.h"
#include "TARNCommonFolders.h"
#include "TARNServer.h"
#include "PrivateFolder.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryFile>
#include <QUrlQuery>
#include <QVector>

#include <functional>

namespace TARNCommon {

namespace {

const int ListTimeoutMs = 3000;
const int LinkTimeoutMs = 3000;
const int AnnualInspectionDatesTimeoutMs = 30000;
const int DataRecordTimeoutMs = 30000;
// The server generates an annual-inspection report on request.
const int AnnualInspectionReportTimeoutMs = 600000;

const char *const ServerDateTimeFormat = "yyyy-MM-ddThh:mm:ss";
const char *const DataRecordFilePrefix = "DataRecord_";

// One list of documents of a serial number, with what its failure writes and shows.
struct DocumentListCall
{
    const char *resource;
    const char *id;
    const char *debugTitle;
    const char *what;
    const char *failureText;
    const char *qualifiedName;
    int logLineNumber;
};

const DocumentListCall DataRecordsCall{
    "DataRecords", "", "Error getting Data Records",
    QT_TRANSLATE_NOOP("TARNCommon", "The data records"),
    "Sorry - I couldn't get Data Records Information.  Please try again.\n\n%1",
    "TARNCommon::addDataRecordsToMenu", 546};
const DocumentListCall SupplementaryDocumentsCall{
    "SupplementaryDocuments", "", "Error getting Supplementary Documents",
    QT_TRANSLATE_NOOP("TARNCommon", "The supplementary documents"),
    "Sorry - I couldn't get Supplementary Document Information.  Please try again.\n\n%1",
    "TARNCommon::addSupplementaryDocumentsToMenu", 440};
const DocumentListCall TrainingDocumentsCall{
    "TrainingDocuments", "getTrainingDocumentsForSerialNumber", "Error getting Training Documents",
    QT_TRANSLATE_NOOP("TARNCommon", "The training documents"),
    "Sorry - I couldn't get Training Document Information.  Please try again.\n\n%1",
    "TARNCommon::addTrainingDocumentsToMenuForSerialNumber", 495};


// A time of a record as the server writes it, a wall-clock time offsetSeconds east of UTC.
QDateTime serverDateTime(const Kalvex::ReplyValue &record, const QString &member, int offsetSeconds)
{
    return record[member].dateTime(QLatin1String(ServerDateTimeFormat), offsetSeconds);
}

// An annual inspection as its list gives it.
struct AnnualInspection
{
    QDateTime venueTime;
    QDateTime utcTime;
};

// A data record as its list gives it.
struct DataRecordEntry
{
    QDateTime added;
    QString summary;
    Kalvex::ReadId id = 0;
};

// A supplementary document as its list gives it.
struct SupplementaryDocumentEntry
{
    QString name;
    QString type;
    QString comments;
    bool ofSerialNumberAlone = false;
    Kalvex::ReadId id = 0;
};

// A training document as its list gives it: a web address, or, where that is empty, the id of
// the stored file.
struct TrainingDocumentEntry
{
    QString name;
    bool ofSerialNumberAlone = false;
    QString url;
    Kalvex::ReadId id = 0;
};

// A document without an equipment code (null or missing) belongs to the serial number alone;
// a code, where there is one, is a text.
bool ofSerialNumberAlone(const Kalvex::ReplyValue &document)
{
    const Kalvex::ReplyValue equipmentCode = document[QStringLiteral("equipmentCode")];
    if (!equipmentCode.isPresent())
        return true;
    equipmentCode.text();
    return false;
}

TrainingDocumentEntry readTrainingDocument(const Kalvex::ReplyValue &document)
{
    TrainingDocumentEntry entry;
    entry.name = document[QStringLiteral("docName")].text();
    entry.ofSerialNumberAlone = ofSerialNumberAlone(document);
    entry.url = document[QStringLiteral("trainingDocumentURL")].text();
    // The stored file's id is what opens a document without an address; one with an address
    // needs none.
    if (entry.url.isEmpty())
        entry.id = document[QStringLiteral("trainingDocumentDbId")].id();
    return entry;
}

// A link from the server is opened only when it leads to a web page.
void openServerUrl(const QString &text)
{
    const QUrl url = Kalvex::UrlMaker::received(text);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        Kalvex::DesktopOpener::open(url);
        return;
    }
    if (!text.isEmpty())
        qDebug().noquote() << QStringLiteral("Not opening a document link with the scheme \"%1\"")
                                  .arg(url.scheme());
}

// Fetches a list of documents of a serial number and reads each of its records with read; on
// a reply error, or a record that does not read, it writes the debug lines and the log-file
// line, tells the read failure and returns false with no records.
template <typename Record>
[[nodiscard]] bool fetchDocumentList(const DocumentListCall &call, const QString &serialNumber,
                                     Record (*read)(const Kalvex::ReplyValue &), QVector<Record> *records)
{
    ApiListRequest request;
    request.resource = QLatin1String(call.resource);
    request.call = Kalvex::UrlMaker(call.id).query(QStringLiteral("serialNumber"), serialNumber);
    request.timeoutMs = ListTimeoutMs;
    request.debugTitle = QLatin1String(call.debugTitle);
    request.what = QCoreApplication::translate("TARNCommon", call.what);
    request.failureText = QString::fromLatin1(call.failureText);
    request.logQualifiedName = QLatin1String(call.qualifiedName);
    request.logLineNumber = call.logLineNumber;
    const ApiListReply reply = fetchApiList(request);
    if (!reply.ok)
        return false;
    const Kalvex::ReplyReader reader(reply.body);
    for (const Kalvex::ReplyValue &item : reader.resource().list())
        records->append(read(item.object()));
    if (!reader.failed())
        return true;
    records->clear();
    tellApiListFailure(request, QString(), reader.failure());
    return false;
}

// Adds the submenu when it has entries and lets it go with the context menu; drops it
// otherwise.
void attachSubmenuIfFilled(QMenu *menu, QMenu *submenu)
{
    if (submenu->actions().isEmpty()) {
        delete submenu;
        return;
    }
    menu->addMenu(submenu);
    QObject::connect(menu, &QObject::destroyed, submenu, &QObject::deleteLater);
}

// Documents of the serial number alone (no equipment code) go straight into the menu, those
// of its equipment type into the submenu.
template <typename Document>
void addDocumentEntries(QMenu *menu, const QString &submenuTitle, const QVector<Document> &documents,
                        const std::function<QAction *(const Document &)> &makeEntry)
{
    auto *submenu = new QMenu(submenuTitle);
    for (const Document &document : documents) {
        QAction *entry = makeEntry(document);
        if (document.ofSerialNumberAlone)
            menu->addAction(entry);
        else
            submenu->addAction(entry);
    }
    attachSubmenuIfFilled(menu, submenu);
}

QAction *newEntry(const QString &text, QObject *parent, std::function<void()> onChosen)
{
    auto *entry = new QAction(text, parent);
    QObject::connect(entry, &QAction::triggered, entry, std::move(onChosen));
    return entry;
}

// Writes the PDF; false (and nothing left behind) when it fails.
[[nodiscard]] bool writePdf(QFile &file, const QByteArray &pdf)
{
    if (file.write(pdf) == pdf.size() && file.flush())
        return true;
    file.remove();
    return false;
}

// The PDF of the reply, sent as Base64 text. A reply that holds none is no report of the record
// named, and one whose content is null, empty, a number or no Base64 is not read: either is
// told, before any file is made, rather than opened as an empty file. True when it was told.
[[nodiscard]] bool reportedMissingPdf(const QString &what, const QString &record, const QByteArray &reply,
                                      QByteArray *pdf)
{
    const Kalvex::ReplyReader reader(reply);
    const Kalvex::ReplyValue resource = reader.resource();
    if (resource.isPresent()) {
        const Kalvex::ReplyValue content = resource.object()[QStringLiteral("base64")];
        if (!reader.failed() && !content.raw().isUndefined())
            *pdf = content.base64Content();
    }
    if (!reader.failed() && !pdf->isEmpty())
        return false;
    showReadFailure(nullptr, QStringLiteral("error"), what,
                    reader.failed() ? reader.failure() : notThereReason(record));
    return true;
}

} // namespace

bool reportedPostReadFailure(const QString &what, const char *debugTitle, const QByteArray &reply,
                             const QString &callError)
{
    const QString message = Kalvex::APICall::replyErrorBeside(reply, callError);
    if (callError.isEmpty() && message.isEmpty())
        return false;
    qDebug().noquote() << debugTitle;
    qDebug().noquote() << message;
    qDebug().noquote() << callError;
    qDebug().noquote() << reply;
    showReadFailure(nullptr, QStringLiteral("error"), what,
                    Kalvex::APICall::postErrorText(callError, message));
    return true;
}

void addAnnualInspectionsToMenu(QMenu *menu, const QString &serialNumber, QObject *parent)
{
    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Inventory"), Kalvex::UrlMaker("annualInspectionDates").segment(serialNumber), &callError,
        AnnualInspectionDatesTimeoutMs);
    const QString what = QCoreApplication::translate("TARNCommon", "The annual inspections");
    if (reportedPostReadFailure(what, "Error generating annual inspection dates", reply, callError))
        return;
    // Dates answered as anything but a list would read as none.
    const QString notAList = Kalvex::APICall::getListErrorMessage(reply, callError);
    if (!notAList.isEmpty()) {
        showReadFailure(nullptr, QStringLiteral("error"), what, notAList);
        return;
    }

    const Kalvex::ReplyReader reader(reply);
    QVector<AnnualInspection> inspections;
    for (const Kalvex::ReplyValue &item : reader.resource().list()) {
        const Kalvex::ReplyValue inspection = item.object();
        // The venue's own clock, of a venue the list does not name: only its date is shown.
        inspections.append({serverDateTime(inspection, QStringLiteral("dateTimeVenueTimezone"),
                                           Kalvex::WallClock::Utc),
                            serverDateTime(inspection, QStringLiteral("dateTimeUtc"), Kalvex::WallClock::Utc)});
    }
    if (reader.failed()) {
        showReadFailure(nullptr, QStringLiteral("error"), what, reader.failure());
        return;
    }

    auto *submenu = new QMenu(QStringLiteral("Annual Inspections"));
    QObject::connect(menu, &QObject::destroyed, submenu, &QObject::deleteLater);
    if (inspections.isEmpty())
        submenu->addAction(QStringLiteral("None"))->setEnabled(false);
    for (const AnnualInspection &inspection : qAsConst(inspections)) {
        const QString text = QStringLiteral("%1 (%2)").arg(
            serialNumber, inspection.venueTime.toString(QStringLiteral("dd/MM/yyyy")));
        const QString utcTimeText = inspection.utcTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        submenu->addAction(newEntry(text, parent, [serialNumber, utcTimeText]() {
            showBusyScreenText(
                true, QStringLiteral("Generating Annual Inspection Document...please wait"));
            openAnnualInspectionReport(serialNumber, utcTimeText);
            showBusyScreenText(false);
        }));
    }
    menu->addMenu(submenu);
    menu->addSeparator();
}

void addDataRecordsToMenu(QMenu *menu, const QString &serialNumber, QObject *parent)
{
    const auto read = [](const Kalvex::ReplyValue &record) {
        return DataRecordEntry{serverDateTime(record, QStringLiteral("addedDateTimeUTC"), Kalvex::WallClock::Utc),
                               record[QStringLiteral("summary")].text(),
                               record[QStringLiteral("equipmentDataRecordDbId")].id()};
    };
    QVector<DataRecordEntry> records;
    if (!fetchDocumentList<DataRecordEntry>(DataRecordsCall, serialNumber, read, &records))
        return;

    auto *submenu = new QMenu(QStringLiteral("Data Records"));
    for (const DataRecordEntry &record : qAsConst(records)) {
        const QString text = QStringLiteral("(%1) %2").arg(
            record.added.toString(QStringLiteral("ddd dd/MM/yy")), record.summary);
        const Kalvex::ReadId recordId = record.id;
        submenu->addAction(newEntry(text, parent, [recordId]() {
            showBusyScreenText(true, QStringLiteral("Fetching Data Record...please wait"));
            openDataRecordReport(recordId);
            showBusyScreenText(false);
        }));
    }
    attachSubmenuIfFilled(menu, submenu);
}

void addSupplementaryDocumentsToMenu(QMenu *menu, const QString &serialNumber, QObject *parent)
{
    const auto read = [](const Kalvex::ReplyValue &document) {
        SupplementaryDocumentEntry entry;
        entry.name = document[QStringLiteral("documentName")].text();
        entry.type = document[QStringLiteral("documentType")].text();
        entry.comments = document[QStringLiteral("documentComments")].text();
        entry.ofSerialNumberAlone = ofSerialNumberAlone(document);
        entry.id = document[QStringLiteral("supplementaryDocumentDbId")].id();
        return entry;
    };
    QVector<SupplementaryDocumentEntry> documents;
    if (!fetchDocumentList<SupplementaryDocumentEntry>(SupplementaryDocumentsCall, serialNumber, read, &documents))
        return;

    addDocumentEntries<SupplementaryDocumentEntry>(menu, QStringLiteral("Equipment Docs"), documents,
                       [parent](const SupplementaryDocumentEntry &document) {
                           const Kalvex::ReadId documentId = document.id;
                           QAction *entry = newEntry(
                               QStringLiteral("%1 (%2)").arg(document.name, document.type),
                               parent, [documentId]() {
                                   showBusyScreenText(true, QStringLiteral(
                                       "Fetching Supplementary Document...please wait"));
                                   openSupplementaryDocument(documentId);
                                   showBusyScreenText(false);
                               });
                           entry->setToolTip(document.comments);
                           return entry;
                       });
}

void addTrainingDocumentsToMenuForSerialNumber(QMenu *menu, const QString &serialNumber,
                                               QObject *parent)
{
    QVector<TrainingDocumentEntry> documents;
    if (!fetchDocumentList<TrainingDocumentEntry>(TrainingDocumentsCall, serialNumber, &readTrainingDocument,
                                                  &documents))
        return;

    addDocumentEntries<TrainingDocumentEntry>(menu, QStringLiteral("Training Docs"), documents,
                       [parent](const TrainingDocumentEntry &document) {
                           const QString url = document.url;
                           const Kalvex::ReadId id = document.id;
                           QAction *entry = newEntry(document.name, parent,
                                                     [url, id]() { openTrainingDocument(url, id); });
                           entry->setToolTip(QStringLiteral("Training Document"));
                           return entry;
                       });
}

QString getDocumentSasUrl(const QString &resource, const QString &endpoint, Kalvex::ReadId documentId)
{
    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        resource, Kalvex::UrlMaker().segment(endpoint).segment(documentId), &callError, LinkTimeoutMs);
    const QString message = Kalvex::APICall::getErrorMessage(reply, callError);
    if (!message.isEmpty()) {
        qDebug().noquote() << "Error getting Document SAS";
        qDebug().noquote() << QStringLiteral("Call Error: ") + callError;
        qDebug().noquote() << message;
        showReadFailure(nullptr, QCoreApplication::translate("TARNCommon", "Error Getting Information"),
                        QCoreApplication::translate("TARNCommon", "The document's link"),
                        apiReadFailureReason(reply, callError));
        return QString();
    }
    // A reply without a link names no document: nothing would open, without a word. A link of
    // another form is not read.
    const Kalvex::ReplyReader reader(reply);
    const Kalvex::ReplyValue linkValue = reader.resource();
    const QString link = linkValue.isPresent() ? linkValue.text() : QString();
    if (reader.failed() || link.isEmpty()) {
        showReadFailure(nullptr, QCoreApplication::translate("TARNCommon", "Error Getting Information"),
                        QCoreApplication::translate("TARNCommon", "The document's link"),
                        reader.failed() ? reader.failure()
                                        : notThereReason(QCoreApplication::translate("TARNCommon", "The document %1")
                                                             .arg(Kalvex::IdOut::text(documentId))));
        return QString();
    }
    return link;
}

QString getTrainingDocumentSasUrl(Kalvex::ReadId trainingDocumentId)
{
    return getDocumentSasUrl(QStringLiteral("TrainingDocuments"),
                             QStringLiteral("getTrainingDocumentSAS"), trainingDocumentId);
}

void openSupplementaryDocument(Kalvex::ReadId supplementaryDocumentId)
{
    openServerUrl(getDocumentSasUrl(QStringLiteral("SupplementaryDocuments"),
                                    QStringLiteral("getSupplementaryDocumentSAS"),
                                    supplementaryDocumentId));
    showBusyScreenText(false);
}

void openTrainingDocument(const QJsonObject &document)
{
    const Kalvex::ReplyReader reader =
        Kalvex::ReplyReader::ofValue(document, QStringLiteral("getTrainingDocuments"));
    const TrainingDocumentEntry entry = readTrainingDocument(reader.root());
    if (reader.failed()) {
        showReadFailure(nullptr, QCoreApplication::translate("TARNCommon", "Error Getting Information"),
                        QCoreApplication::translate("TARNCommon", "The training document"), reader.failure());
        return;
    }
    openTrainingDocument(entry.url, entry.id);
}

void openTrainingDocument(const QString &url, Kalvex::ReadId trainingDocumentId)
{
    showBusyScreenText(true, QStringLiteral("Opening Training Document...please wait"));
    openServerUrl(url.isEmpty() ? getTrainingDocumentSasUrl(trainingDocumentId) : url);
    showBusyScreenText(false);
}

void openAnnualInspectionReport(const QString &serialNumber, const QString &utcDateTimeText)
{
    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Inventory"),
        Kalvex::UrlMaker("annualInspection").segment(serialNumber).segment(utcDateTimeText), &callError,
        AnnualInspectionReportTimeoutMs);
    const QString what = QCoreApplication::translate("TARNCommon", "The annual inspection report");
    if (reportedPostReadFailure(what, "Error generating annual inspection report", reply, callError))
        return;
    QByteArray report;
    if (reportedMissingPdf(what,
                           QCoreApplication::translate("TARNCommon", "The annual inspection of %1 at %2")
                               .arg(serialNumber, utcDateTimeText),
                           reply, &report))
        return;

    // A fresh name each time, in the temporary folder like every other report: the working
    // folder is often the program's own, which a user may not write to, and the report would
    // then fail without a word. The viewer still needs the file after this function returns,
    // so it is kept.
    const QString folder = tempLocation();
    QTemporaryFile file(folder + QStringLiteral("/XXXXXX.pdf"));
    if (folder.isEmpty() || !file.open())
        return;
    if (!writePdf(file, report))
        return;
    file.setAutoRemove(false);
    file.close();
    Kalvex::DesktopOpener::openFile(file.fileName());
}

void openDataRecordReport(Kalvex::ReadId dataRecordId)
{
    QString callError;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Inventory"), Kalvex::UrlMaker("dataRecord").segment(dataRecordId), &callError,
        DataRecordTimeoutMs);
    const QString what = QCoreApplication::translate("TARNCommon", "The data record");
    QByteArray report;
    if (reportedPostReadFailure(what, "Error generating Data Record", reply, callError)
        || reportedMissingPdf(what,
                              QCoreApplication::translate("TARNCommon", "The data record %1").arg(Kalvex::IdOut::text(dataRecordId)),
                              reply, &report)) {
        showBusyScreenText(false);
        return;
    }

    // Only the newest data record is kept in the user's folder.
    const QString folder = tempLocation();
    if (folder.isEmpty()) {
        showBusyScreenText(false);
        return;
    }
    QDir tempFolder(folder);
    const QStringList earlier = tempFolder.entryList(
        {QStringLiteral("%1*.pdf").arg(QLatin1String(DataRecordFilePrefix))}, QDir::Files);
    for (const QString &name : earlier)
        tempFolder.remove(name);

    const QString path = QStringLiteral("%1/%2%3_%4.pdf")
                             .arg(folder, QLatin1String(DataRecordFilePrefix), Kalvex::IdOut::text(dataRecordId),
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    QFile file;
    if (Kalvex::PrivateFolder::createNew(file, path)) {
        if (writePdf(file, report)) {
            file.close();
            Kalvex::DesktopOpener::openFile(path);
        } else {
            file.close();
            QFile::remove(path);
        }
    }
    showBusyScreenText(false);
}

} // namespace TARNCommon
