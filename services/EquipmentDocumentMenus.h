#pragma once

#include "ReadId.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class QMenu;
class QObject;

// Context-menu entries for the documents of a piece of equipment (annual inspections, data
// records, supplementary and training documents), filled from the API server, and the
// openers that fetch a chosen document and hand it to the system's viewer.
namespace TARNCommon {

// Each builder adds its submenu (or single entries) to menu, with parent owning the entries,
// or tells the read failure (see showReadFailure) and adds nothing; a caller that builds one
// menu of several gathers their failures into one box (ReadFailureGathering).
void addAnnualInspectionsToMenu(QMenu *menu, const QString &serialNumber, QObject *parent);
void addSupplementaryDocumentsToMenu(QMenu *menu, const QString &serialNumber, QObject *parent);
void addTrainingDocumentsToMenuForSerialNumber(QMenu *menu, const QString &serialNumber,
                                               QObject *parent);
void addDataRecordsToMenu(QMenu *menu, const QString &serialNumber, QObject *parent);

// The failure test of an API read of an item's documents (its inspection dates, a report, its
// logbook): a call error or a reply error writes the debug lines (debugTitle, the server's
// message, the call error, the reply) and is told as the read failure of what, titled "error",
// its reason a "Post Error". True when the read failed.
[[nodiscard]] bool reportedPostReadFailure(const QString &what, const char *debugTitle,
                                           const QByteArray &reply, const QString &callError);

// The short-lived link of a stored document, or empty after telling the read failure.
[[nodiscard]] QString getDocumentSasUrl(const QString &resource, const QString &endpoint, Kalvex::ReadId documentId);
[[nodiscard]] QString getTrainingDocumentSasUrl(Kalvex::ReadId trainingDocumentId);

void openSupplementaryDocument(Kalvex::ReadId supplementaryDocumentId);
// document: the training document's object from the list; one whose members do not read is
// told as not read and opens nothing.
void openTrainingDocument(const QJsonObject &document);
// Opens the web address, or, where it is empty, the stored file of the document.
void openTrainingDocument(const QString &url, Kalvex::ReadId trainingDocumentId);
// utcDateTimeText: "yyyy-MM-dd hh:mm:ss".
void openAnnualInspectionReport(const QString &serialNumber, const QString &utcDateTimeText);
void openDataRecordReport(Kalvex::ReadId dataRecordId);

} // namespace TARNCommon
