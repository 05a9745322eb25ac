#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QtCrypto>
#include <QtTest>

// Every value the program takes from a reply goes through the reply reader
// (foundation/ReplyReader.cpp), which reads it by the form the service sends. This check holds
// that rule: it compiles each of the program's sources (syntax only, as the build compiles
// them, taken from the build's compile_commands.json) against a copy of Qt's qjsonvalue.h
// whose conversions (QJsonValue's and QJsonValueRef's toInt, toDouble, toString, toBool,
// toArray, toObject, toVariant) are marked deprecated, and names the file and line of each
// call outside the reader. Being the compiler's own judgement, it knows a QJsonValue from a
// QVariant or a database value.
//
// JSON that the program made itself (its settings, its own files, a request it builds) is
// not a reply: a conversion of it is marked so on the line of the call, with a comment that
// begins "own JSON" and says whose it is:
//     const int width = settings.value("width").toInt(); // own JSON: the window's settings
namespace {

const char *const Marker = "own JSON";
const char *const Deprecation = "reply value: read it through Kalvex::ReplyValue";
// The reader is the one place that converts a reply's values.
const char *const ReaderSources[] = {"foundation/ReplyReader.cpp"};

struct Unit
{
    QString file;
    QString directory;
    QStringList arguments;
};

struct Finding
{
    QString file;
    int line = 0;
    QString text;
};

QString sourceDir()
{
    return QDir::cleanPath(QStringLiteral(TARN_SOURCE_ROOT));
}

QString binaryDir()
{
    return QDir::cleanPath(QStringLiteral(TARN_BINARY_ROOT));
}

// The copy of Qt's qjsonvalue.h with its conversions deprecated, in a folder that comes before
// Qt's own, with the headers that include it by a quoted name beside it (so that they find the
// copy, not the original, whichever comes first).
QString makeMarkedHeaders(QString *error)
{
    const QString qtHeaders = QLibraryInfo::location(QLibraryInfo::HeadersPath);
    QFile original(qtHeaders + QStringLiteral("/QtCore/qjsonvalue.h"));
    if (!original.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Qt's qjsonvalue.h is not at %1").arg(original.fileName());
        return QString();
    }
    const QString root = binaryDir() + QStringLiteral("/reply-read-check/include");
    QDir(root).removeRecursively();
    if (!QDir().mkpath(root + QStringLiteral("/QtCore"))) {
        *error = QStringLiteral("cannot make %1").arg(root);
        return QString();
    }
    static const QRegularExpression conversion(QStringLiteral(
        "^(\\s*)((?:inline\\s+)?(?:QVariant|bool|int|double|QString|QJsonArray|QJsonObject|qint64)\\s+"
        "to(?:Variant|Bool|Int|Double|String|Array|Object|Integer)\\s*\\()"));
    QStringList lines;
    int marked = 0;
    for (QString line : QString::fromUtf8(original.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = conversion.match(line);
        if (match.hasMatch()) {
            line = match.captured(1) + QStringLiteral("[[deprecated(\"%1\")]] ").arg(QLatin1String(Deprecation))
                   + line.mid(match.capturedStart(2));
            ++marked;
        }
        lines << line;
    }
    // QJsonValue's and QJsonValueRef's: at least the seven of each.
    if (marked < 14) {
        *error = QStringLiteral("only %1 conversions found to mark in %2").arg(marked).arg(original.fileName());
        return QString();
    }
    QFile copy(root + QStringLiteral("/QtCore/qjsonvalue.h"));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(lines.join(QLatin1Char('\n')).toUtf8()) < 0) {
        *error = QStringLiteral("cannot write %1").arg(copy.fileName());
        return QString();
    }
    copy.close();
    const QDir qtCore(qtHeaders + QStringLiteral("/QtCore"));
    for (const QString &name : qtCore.entryList(QDir::Files)) {
        if (name == QLatin1String("qjsonvalue.h"))
            continue;
        QFile header(qtCore.filePath(name));
        if (!header.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = header.readAll();
        if (text.contains("\"qjsonvalue.h\"") && !QFile::copy(header.fileName(), root + QStringLiteral("/QtCore/") + name)) {
            *error = QStringLiteral("cannot copy %1").arg(header.fileName());
            return QString();
        }
    }
    return root;
}

// The program's compile units in the build: every C++ unit but those of the tests, the
// benchmarks and the demo's stand-ins, and the code that Qt's tools generate.
QList<Unit> programUnits(QString *error)
{
    QFile file(binaryDir() + QStringLiteral("/compile_commands.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 is missing: configure with CMAKE_EXPORT_COMPILE_COMMANDS").arg(file.fileName());
        return {};
    }
    const QString build = binaryDir() + QLatin1Char('/');
    const QString source = sourceDir() + QLatin1Char('/');
    QList<Unit> units;
    for (const QJsonValue &entry : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject object = entry.toObject();
        const QString path = QDir::cleanPath(object.value(QStringLiteral("file")).toString());
        QString relative;
        if (path.startsWith(build))
            relative = path.mid(build.size());
        else if (path.startsWith(source))
            relative = path.mid(source.size());
        else
            continue;
        const QString top = relative.section(QLatin1Char('/'), 0, 0);
        if (top == QLatin1String("tests") || top == QLatin1String("bench") || top == QLatin1String("deploy")
            || relative.contains(QLatin1String("_autogen/")) || relative.contains(QLatin1String("/qrc_")))
            continue;
        QStringList arguments = QProcess::splitCommand(object.value(QStringLiteral("command")).toString());
        if (arguments.isEmpty())
            continue;
        units.append({path, object.value(QStringLiteral("directory")).toString(), arguments});
    }
    return units;
}

// The unit's own command, made to check syntax only against the marked header.
QStringList checkArguments(const Unit &unit, const QString &markedHeaders, const QString &file)
{
    QStringList arguments;
    const QStringList &command = unit.arguments;
    for (int index = 1; index < command.size(); ++index) {
        const QString &argument = command.at(index);
        if (argument == QLatin1String("-o") || argument == QLatin1String("-MF") || argument == QLatin1String("-MT")
            || argument == QLatin1String("-MQ")) {
            ++index;
            continue;
        }
        if (argument == QLatin1String("-c") || argument == QLatin1String("-MD") || argument == QLatin1String("-MMD")
            || argument == unit.file || argument.startsWith(QLatin1String("-Werror")))
            continue;
        arguments << argument;
    }
    arguments.prepend(markedHeaders);
    arguments.prepend(QStringLiteral("-isystem"));
    arguments.prepend(markedHeaders + QStringLiteral("/QtCore"));
    arguments.prepend(QStringLiteral("-isystem"));
    arguments << QStringLiteral("-fsyntax-only") << QStringLiteral("-fdiagnostics-plain-output")
              << QStringLiteral("-Wdeprecated-declarations") << file;
    return arguments;
}

QString compilerOf(const Unit &unit)
{
    return unit.arguments.first();
}

// Compiles the units side by side; each conversion the compiler names outside the reader and
// without the marker is a finding. A unit that does not compile is an error of the check.
QList<Finding> findConversions(const QList<QPair<Unit, QString>> &jobs, const QString &markedHeaders,
                               QStringList *errors)
{
    static const QRegularExpression warning(
        QStringLiteral("^(.+?):(\\d+):\\d+: warning: .*%1").arg(QRegularExpression::escape(QLatin1String(Deprecation))),
        QRegularExpression::MultilineOption);
    int parallel = qEnvironmentVariableIntValue("TARN_JOBS");
    if (parallel <= 0)
        parallel = QThread::idealThreadCount();
    QList<Finding> findings;
    QSet<QString> seen;
    int next = 0;
    QList<QPair<QProcess *, QString>> running;
    while (next < jobs.size() || !running.isEmpty()) {
        while (next < jobs.size() && running.size() < parallel) {
            const Unit &unit = jobs.at(next).first;
            auto *process = new QProcess;
            process->setWorkingDirectory(unit.directory);
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(compilerOf(unit), checkArguments(unit, markedHeaders, jobs.at(next).second));
            running.append({process, jobs.at(next).second});
            ++next;
        }
        QPair<QProcess *, QString> done = running.takeFirst();
        QProcess *process = done.first;
        // A hang of the compiler is bounded; its speed is not what is checked.
        if (!process->waitForFinished(10 * 60 * 1000)) {
            errors->append(QStringLiteral("%1: the compiler did not end").arg(done.second));
            process->kill();
            process->waitForFinished();
        }
        const QString output = QString::fromLocal8Bit(process->readAll());
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
            errors->append(QStringLiteral("%1 did not compile:\n%2").arg(done.second, output.left(4000)));
        QRegularExpressionMatchIterator matches = warning.globalMatch(output);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const QString file = QDir::cleanPath(QDir(process->workingDirectory()).absoluteFilePath(match.captured(1)));
            const int line = match.captured(2).toInt();
            const QString key = QStringLiteral("%1:%2").arg(file).arg(line);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            QFile source(file);
            QString text;
            if (source.open(QIODevice::ReadOnly))
                text = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n')).value(line - 1).trimmed();
            findings.append({file, line, text});
        }
        delete process;
    }
    return findings;
}

QList<Finding> outsideTheReader(const QList<Finding> &findings)
{
    QList<Finding> left;
    for (const Finding &finding : findings) {
        if (finding.text.contains(QLatin1String(Marker)))
            continue;
        bool reader = false;
        for (const char *readerSource : ReaderSources)
            reader = reader || finding.file == sourceDir() + QLatin1Char('/') + QLatin1String(readerSource);
        if (!reader)
            left.append(finding);
    }
    return left;
}

// The program's reads that are not converted to the reader yet: "file|text of the line".
const char *const NotYetConvertedFile = "tests/rules/reply-reads-not-converted-yet.txt";

QString entryOf(const Finding &finding)
{
    return QDir(sourceDir()).relativeFilePath(finding.file) + QLatin1Char('|') + finding.text;
}

QStringList notYetConverted()
{
    QFile file(sourceDir() + QLatin1Char('/') + QLatin1String(NotYetConvertedFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList entries;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            entries << line;
    }
    return entries;
}

QString listed(const QList<Finding> &findings)
{
    QStringList lines;
    for (const Finding &finding : findings)
        lines << QStringLiteral("%1:%2: %3")
                     .arg(QDir(sourceDir()).relativeFilePath(finding.file))
                     .arg(finding.line)
                     .arg(finding.text);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestReplyReadCheck : public QObject
{
    Q_OBJECT

    QString m_markedHeaders;
    QList<Unit> m_units;

private slots:
    void initTestCase()
    {
        QString error;
        m_markedHeaders = makeMarkedHeaders(&error);
        QVERIFY2(!m_markedHeaders.isEmpty(), qPrintable(error));
        m_units = programUnits(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The check judges a planted source as it judges the program: the unmarked conversions of a
    // reply's value (through QJsonValue and QJsonValueRef) are named with their lines, the
    // marked twin and a QVariant's conversion are not.
    void plantIsReported()
    {
        QVERIFY2(!m_units.isEmpty(), "the build lists no program sources to compile the plant as");
        const QString plant = sourceDir() + QStringLiteral("/tests/rules/plant/PlantedReplyRead.cpp");
        QStringList errors;
        const QList<Finding> findings =
            outsideTheReader(findConversions({{m_units.first(), plant}}, m_markedHeaders, &errors));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QStringList lines;
        for (const Finding &finding : findings) {
            QCOMPARE(finding.file, plant);
            lines << QString::number(finding.line);
        }
        QCOMPARE(lines, QStringList({QStringLiteral("10"), QStringLiteral("20")}));
    }

    // The program's sources convert no reply value outside the reader.
    void programReadsRepliesThroughTheReader()
    {
        QVERIFY2(!m_units.isEmpty(), "the build lists no program sources: the check would pass on nothing");
        QList<QPair<Unit, QString>> jobs;
        for (const Unit &unit : qAsConst(m_units))
            jobs.append({unit, unit.file});
        QStringList errors;
        const QList<Finding> all = findConversions(jobs, m_markedHeaders, &errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // The reader's own conversions are seen: the check reached it.
        QVERIFY2(all.size() > outsideTheReader(all).size(),
                 "the reader's own conversions were not seen: the check did not reach it");
        // The reads not converted yet are listed by file and text (lines move); each one left
        // must be listed, and each one listed must still be there, so the list only shrinks.
        // TARN_WRITE_NOT_CONVERTED_YET=1 writes the list afresh, for a developer who converted
        // some reads (review its difference: it must only lose lines).
        if (qEnvironmentVariableIsSet("TARN_WRITE_NOT_CONVERTED_YET")) {
            QStringList entries{QStringLiteral("# Reply reads not converted to the reply reader yet (file|line); "
                                               "see tst_ReplyReadCheck.cpp.")};
            for (const Finding &finding : outsideTheReader(all))
                entries << entryOf(finding);
            QFile file(sourceDir() + QLatin1Char('/') + QLatin1String(NotYetConvertedFile));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(entries.join(QLatin1Char('\n')).toUtf8() + '\n');
        }
        QStringList notYet = notYetConverted();
        QList<Finding> unlisted;
        for (const Finding &finding : outsideTheReader(all)) {
            const int index = notYet.indexOf(entryOf(finding));
            if (index >= 0)
                notYet.removeAt(index);
            else
                unlisted.append(finding);
        }
        for (const Finding &finding : qAsConst(unlisted))
            qWarning().noquote() << listed({finding});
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
