#include "MarkedHeaderCheck.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QtCrypto>
#include <QtTest>

// Every value the program takes from a reply goes through the reply reader
// (foundation/ReplyReader.cpp), which reads it by the form the service sends. This check holds
// that rule: it compiles each of the program's sources (syntax only, as the build compiles
// them, taken from the build's compile_commands.json) against copies of Qt's headers whose ways
// of converting a JSON value are marked deprecated, and names the file and line of each use
// outside the reader (inside a macro, where the macro is used). The marked ways: QJsonValue's
// and QJsonValueRef's toInt, toDouble, toString, toBool, toArray, toObject and toVariant;
// QJsonObject's toVariantMap and toVariantHash, QJsonArray's toVariantList, QJsonDocument's
// toVariant; a QVariant made of a JSON value, object, array or document (its constructors and
// fromValue); CBOR made from JSON (fromJsonValue, fromJsonArray, fromJsonObject). Being the
// compiler's own judgement, it knows a QJsonValue from a QVariant or a database value.
//
// JSON that the program made itself (its settings, its own files, a request it builds) is
// not a reply: a conversion of it is marked so on the line of the use, with a comment that
// begins "own JSON" and says whose it is:
//     const int width = settings.value("width").toInt(); // own JSON: the window's settings
namespace {

const char *const Marker = "own JSON";
const char *const Deprecation = "reply value: read it through Kalvex::ReplyValue";
// The reader is the one place that converts a reply's values; the read-back form holds a reply's
// value whole in a QVariant, to give it back as the QJsonValue it was, and converts nothing.
const char *const ReaderSources[] = {"foundation/ReplyReader.cpp", "foundation/ReadBackForm.cpp"};

using Finding = MarkedHeaderCheck::Finding;

const char *const PlantSource = "tests/rules/plant/PlantedReplyRead.cpp";
const char *const PlantHeader = "tests/rules/plant/PlantedReplyRead.h";

// Qt's headers with each way of converting a JSON value marked, and the fewest marks each holds.
QList<MarkedHeaderCheck::MarkedHeader> markedJsonHeaders()
{
    using Check = MarkedHeaderCheck;
    // QJsonValue's and QJsonValueRef's conversions, with and without a default.
    const QRegularExpression valueConversions(QStringLiteral(
        "^(\\s*)((?:inline\\s+)?(?:QVariant|bool|int|double|QString|QJsonArray|QJsonObject|qint64)\\s+"
        "to(?:Variant|Bool|Int|Double|String|Array|Object|Integer)\\s*\\()"));
    // A QVariant made of JSON: the constructors, and beside each a fromValue of the same type,
    // which the template would otherwise take without a word.
    const QRegularExpression variantOfJson(
        QStringLiteral("^(\\s*)(QVariant\\(const (QJson(?:Value|Object|Array|Document)) &)"));
    const auto fromValue = [](const QRegularExpressionMatch &match, const QString &attribute) -> QString {
        return QStringLiteral("%1%2static QVariant fromValue(const %3 &value);")
            .arg(match.captured(1), attribute, match.captured(3));
    };
    return {{QStringLiteral("QtCore/qjsonvalue.h"), Check::markerOf(valueConversions), 21},
            {QStringLiteral("QtCore/qjsonobject.h"),
             Check::markerOf(QRegularExpression(QStringLiteral("^(\\s*)(QVariant(?:Map|Hash) toVariant(?:Map|Hash)\\()"))),
             2},
            {QStringLiteral("QtCore/qjsonarray.h"),
             Check::markerOf(QRegularExpression(QStringLiteral("^(\\s*)(QVariantList toVariantList\\()"))), 1},
            {QStringLiteral("QtCore/qjsondocument.h"),
             Check::markerOf(QRegularExpression(QStringLiteral("^(\\s*)(QVariant toVariant\\()"))), 1},
            {QStringLiteral("QtCore/qvariant.h"), Check::markerOf(variantOfJson, fromValue), 4},
            {QStringLiteral("QtCore/qcborvalue.h"),
             Check::markerOf(QRegularExpression(QStringLiteral("^(\\s*)(static QCborValue fromJsonValue\\()"))), 1},
            {QStringLiteral("QtCore/qcborarray.h"),
             Check::markerOf(QRegularExpression(QStringLiteral("^(\\s*)(static QCborArray fromJsonArray\\()"))), 1},
            {QStringLiteral("QtCore/qcbormap.h"),
             Check::markerOf(QRegularExpression(QStringLiteral("^(\\s*)(static QCborMap fromJsonObject\\()"))), 1}};
}

QList<Finding> outsideTheReader(const MarkedHeaderCheck &check, const QList<Finding> &findings)
{
    QList<Finding> left;
    for (const Finding &finding : findings) {
        if (finding.text.contains(QLatin1String(Marker)))
            continue;
        bool reader = false;
        for (const char *readerSource : ReaderSources)
            reader = reader || check.relativePath(finding.file) == QLatin1String(readerSource);
        if (!reader)
            left.append(finding);
    }
    return left;
}

// The program's reads that are not converted to the reader yet: "file|text of the line".
const char *const NotYetConvertedFile = "tests/rules/reply-reads-not-converted-yet.txt";

QString entryOf(const MarkedHeaderCheck &check, const Finding &finding)
{
    return check.relativePath(finding.file) + QLatin1Char('|') + finding.text;
}

QStringList notYetConverted(const QString &sourceDir)
{
    QFile file(sourceDir + QLatin1Char('/') + QLatin1String(NotYetConvertedFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList entries;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            entries << line;
    }
    return entries;
}

} // namespace

class TestReplyReadCheck : public QObject
{
    Q_OBJECT

    MarkedHeaderCheck m_check{QStringLiteral(TARN_SOURCE_ROOT), QStringLiteral(TARN_BINARY_ROOT),
                              QStringLiteral("reply-read-check"), QLatin1String(Deprecation)};

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_check.prepare(markedJsonHeaders(), &error), qPrintable(error));
    }

    // The check judges a planted source and the header it includes as it judges the program:
    // each way of converting a reply's value is named at its line (in a macro, where the macro
    // is used), and none of the clean twins or the program's own JSON marked so.
    void plantIsReported()
    {
        QVERIFY2(!m_check.units().isEmpty(), "the build lists no program sources to compile the plant as");
        const QString plant = m_check.sourceDir() + QLatin1Char('/') + QLatin1String(PlantSource);
        const QString header = m_check.sourceDir() + QLatin1Char('/') + QLatin1String(PlantHeader);
        const MarkedHeaderCheck::PlantLines lines =
            m_check.judgePlant(m_check.units().first(), plant, {plant, header}, [this](const Finding &finding) {
                return !outsideTheReader(m_check, {finding}).isEmpty();
            });
        QVERIFY2(lines.marked.size() >= 40 && lines.passing.size() >= 6,
                 "the plant holds fewer ways than it was written with");
        QVERIFY2(lines.errors.isEmpty(), qPrintable(lines.errors.join(QLatin1Char('\n'))));
        QCOMPARE(lines.named, lines.marked);
    }

    // The program's sources convert no reply value outside the reader.
    void programReadsRepliesThroughTheReader()
    {
        QVERIFY2(!m_check.units().isEmpty(), "the build lists no program sources: the check would pass on nothing");
        QStringList errors;
        const QList<Finding> all = m_check.findUsesInProgram(&errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // The reader's own conversions are seen: the check reached it.
        QVERIFY2(all.size() > outsideTheReader(m_check, all).size(),
                 "the reader's own conversions were not seen: the check did not reach it");
        // The reads not converted yet are listed by file and text (lines move); each one left
        // must be listed, and each one listed must still be there, so the list only shrinks.
        // TARN_WRITE_NOT_CONVERTED_YET=1 writes the list afresh, for a developer who converted
        // some reads (review its difference: it must only lose lines).
        if (qEnvironmentVariableIsSet("TARN_WRITE_NOT_CONVERTED_YET")) {
            QStringList entries{QStringLiteral("# Reply reads not converted to the reply reader yet (file|line); "
                                               "see tst_ReplyReadCheck.cpp.")};
            for (const Finding &finding : outsideTheReader(m_check, all))
                entries << entryOf(m_check, finding);
            QFile file(m_check.sourceDir() + QLatin1Char('/') + QLatin1String(NotYetConvertedFile));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(entries.join(QLatin1Char('\n')).toUtf8() + '\n');
        }
        QStringList notYet = notYetConverted(m_check.sourceDir());
        QList<Finding> unlisted;
        for (const Finding &finding : outsideTheReader(m_check, all)) {
            const int index = notYet.indexOf(entryOf(m_check, finding));
            if (index >= 0)
                notYet.removeAt(index);
            else
                unlisted.append(finding);
        }
        for (const Finding &finding : qAsConst(unlisted))
            qWarning().noquote() << m_check.listed({finding});
        QVERIFY2(unlisted.isEmpty(),
                 qPrintable(QStringLiteral("%1 conversions of reply values outside the reader, listed above (read "
                                           "them through Kalvex::ReplyValue, or mark the program's own JSON "
                                           "\"// %2: ...\")")
                                .arg(unlisted.size())
                                .arg(QLatin1String(Marker))));
        QVERIFY2(notYet.isEmpty(), qPrintable(QStringLiteral("converted since, or changed: leave them out of %1:\n%2")
                                                  .arg(QLatin1String(NotYetConvertedFile), notYet.join(QLatin1Char('\n')))));
    }
};

TARN_TEST_MAIN(TestReplyReadCheck)
#include "tst_ReplyReadCheck.moc"
