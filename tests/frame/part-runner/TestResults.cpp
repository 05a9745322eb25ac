/*
 * Walks the XML log once from start to end and sorts its outcomes into rows that ran, rows that
 * passed and a skip of the whole program. The name from the last TestFunction element is carried
 * along, because the outcomes inside it give only their data tag.
 */
#include "TestResults.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// Reads an Incident or Message element, the reader on its start: its data tag, if any, and
// its description.
void readOutcome(QXmlStreamReader &xml, TestRow *row, QString *description)
{
    const QString element = xml.name().toString();
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("DataTag")) {
            row->tag = xml.readElementText().toUtf8();
            row->hasTag = true;
        } else if (xml.name() == QLatin1String("Description")) {
            *description = xml.readElementText();
        } else {
            xml.skipCurrentElement();
        }
    }
    Q_ASSERT(xml.isEndElement() && xml.name() == element);
}

} // namespace

TestResults::TestResults(const QString &xmlPath)
{
    QFile file(xmlPath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1: %2").arg(xmlPath, file.errorString());
        return;
    }
    QXmlStreamReader xml(&file);
    QByteArray function;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("TestFunction")) {
            function = xml.attributes().value(QLatin1String("name")).toUtf8();
            continue;
        }
        const bool incident = xml.name() == QLatin1String("Incident");
        const QStringRef type = xml.attributes().value(QLatin1String("type"));
        const bool skip = xml.name() == QLatin1String("Message") && type == QLatin1String("skip");
        if (!incident && !skip)
            continue;
        // Settled before readOutcome moves the reader on, since type only refers to the
        // attribute's text.
        const bool passed = incident && type == QLatin1String("pass");
        TestRow row;
        row.function = function;
        QString description;
        readOutcome(xml, &row, &description);
        if (function == "initTestCase" && skip)
            m_wholeProgramSkip = description;
        // These two are run around the rows and are not dealt to a part, so they must not appear
        // among the rows that ran.
        if (function == "initTestCase" || function == "cleanupTestCase")
            continue;
        // A row can have several outcomes, such as an expected failure and then a pass.
        if (!m_ran.contains(row))
            m_ran << row;
        if (passed)
            m_passed.insert(row);
    }
    // A log cut short ends here with a parse error; the rows read before it stay in the lists.
    if (xml.hasError())
        m_error = QStringLiteral("%1 at line %2 of %3")
                      .arg(xml.errorString())
                      .arg(xml.lineNumber())
                      .arg(xmlPath);
}
