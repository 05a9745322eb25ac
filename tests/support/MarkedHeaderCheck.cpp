/*
 * Turns the compiler's deprecation warnings into a list of places in the source. prepare() comes
 * first: it writes the marked header copies and fills m_units from the build's compile commands,
 * and the methods that pick or compile units work on what it left there. unitsIncluding() and
 * findUses() both build a command line per unit and run it through compileEach(), which hands each
 * output to a callback that parses it. judgePlant() takes the same path for one sample file and
 * sets the findings beside the lines that the sample's own comments announce.
 */
#include "MarkedHeaderCheck.h"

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

#include <algorithm>

// The folders are stored cleaned because files are later sorted by path prefix: "/p/src/" is kept
// as "/p/src", so that adding a slash gives exactly one.
MarkedHeaderCheck::MarkedHeaderCheck(const QString &sourceDir, const QString &binaryDir, const QString &ruleName,
                                     const QString &words)
    : m_sourceDir(QDir::cleanPath(sourceDir))
    , m_binaryDir(QDir::cleanPath(binaryDir))
    , m_ruleName(ruleName)
    , m_words(words)
{
}

QString MarkedHeaderCheck::attribute() const
{
    // The words land unescaped inside a C++ string literal, so a double quote in them would end it
    // early. The space at the end parts the attribute from the declaration it is put before.
    return QStringLiteral("[[deprecated(\"%1\")]] ").arg(m_words);
}

namespace {

// The words of a command as the shell splits them: quotes, and a backslash outside single quotes
// (a definition the build gives as -DNAME=\"text\"), keep what they quote.
QStringList shellWords(const QString &command)
{
    // Quotes are dropped and what they hold stays one word: g++ '-DA=x y' "" gives three words,
    // g++, -DA=x y and an empty one.
    QStringList words;
    QString word;
    // Kept apart from the word's text, since a pair of quotes with nothing between them is a word
    // too, though it adds no character.
    bool inWord = false;
    QChar quote;
    for (int index = 0; index < command.size(); ++index) {
        const QChar character = command.at(index);
        if (quote.isNull() && character.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        // The character after the backslash is taken as it is, so an escaped quote neither opens
        // nor closes anything. A backslash that ends the command has nothing to escape and is kept
        // as a plain character.
        if (character == QLatin1Char('\\') && quote != QLatin1Char('\'') && index + 1 < command.size()) {
            word += command.at(++index);
        } else if (quote.isNull() && (character == QLatin1Char('"') || character == QLatin1Char('\''))) {
            quote = character;
        } else if (!quote.isNull() && character == quote) {
            quote = QChar();
        } else {
            word += character;
        }
    }
    // The last word has no space after it to end it in the loop.
    if (inWord)
        words << word;
    return words;
}

// The compiler's errors with the lines that follow each (its context), where the warnings
// that -Wsystem-headers brings would fill a failure's message before them; the whole output
// where it names no error (a crash).
QString compilerErrors(const QString &output)
{
    const QStringList lines = output.split(QLatin1Char('\n'));
    QStringList kept;
    for (int index = 0; index < lines.size(); ++index) {
        if (!lines.at(index).contains(QLatin1String(": error: ")))
            continue;
        for (int context = index; context < qMin(index + 4, lines.size()); ++context)
            kept << lines.at(context);
    }
    return kept.isEmpty() ? output : kept.join(QLatin1Char('\n'));
}

} // namespace

MarkedHeaderCheck::LineMarker MarkedHeaderCheck::markerOf(
    const QRegularExpression &pattern,
    const std::function<QString(const QRegularExpressionMatch &, const QString &)> &after)
{
    // The pattern has to match from the start of the line and its two groups have to touch,
    // because the line is rebuilt from group 1, the attribute and everything from group 2 on; text
    // elsewhere before group 2 would be lost. With the groups "    " and "void f(", the line "
    // void f();" becomes the indentation, the attribute and "void f();". Only the first match in a
    // line is marked.
    return [pattern, after](const QString &line, const QString &attribute, int *marks) -> QString {
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch())
            return line;
        ++*marks;
        QString marked = match.captured(1) + attribute + line.mid(match.capturedStart(2));
        // The added text gets a line of its own and is not counted as a mark, so leastMarks speaks
        // of the header's own declarations only.
        const QString added = after ? after(match, attribute) : QString();
        if (!added.isEmpty())
            marked += QLatin1Char('\n') + added;
        return marked;
    };
}

QList<int> MarkedHeaderCheck::linesEnding(const QString &file, const QString &comment)
{
    QFile source(file);
    // A file that cannot be read gives the same empty list as one without the comment.
    if (!source.open(QIODevice::ReadOnly))
        return {};
    QList<int> lines;
    const QStringList texts = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
    // Split indexes start at 0 and the compiler's line numbers at 1, hence the index + 1 below.
    // Trimming lets spaces or a carriage return follow the comment.
    for (int index = 0; index < texts.size(); ++index) {
        if (texts.at(index).trimmed().endsWith(comment))
            lines << index + 1;
    }
    return lines;
}

bool MarkedHeaderCheck::prepare(const QList<MarkedHeader> &headers, QString *error, Sources sources)
{
    const QString qtHeaders = QLibraryInfo::location(QLibraryInfo::HeadersPath);
    m_markedRoot = m_binaryDir + QLatin1Char('/') + m_ruleName + QStringLiteral("/include");
    m_markedFolders.clear();
    // Copies of an earlier run go first: a header no longer in the list would otherwise stay
    // marked, and the exists test further down would take an old copy for one made now.
    QDir(m_markedRoot).removeRecursively();
    for (const MarkedHeader &header : headers) {
        QFile original(qtHeaders + QLatin1Char('/') + header.name);
        if (!original.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Qt's %1 is not at %2").arg(header.name, original.fileName());
            return false;
        }
        // For "QtCore/qurl.h" this is "QtCore", the part that must exist below the marked root
        // before the copy can be written.
        const QString folder = header.name.section(QLatin1Char('/'), 0, -2);
        const QString baseName = header.name.section(QLatin1Char('/'), -1);
        if (!QDir().mkpath(m_markedRoot + QLatin1Char('/') + folder)) {
            *error = QStringLiteral("cannot make %1/%2").arg(m_markedRoot, folder);
            return false;
        }
        // Each folder is listed once however many of its headers are marked, as each entry becomes
        // an include folder of every check.
        if (!m_markedFolders.contains(folder))
            m_markedFolders << folder;
        int marks = 0;
        QStringList lines;
        for (const QString &line : QString::fromUtf8(original.readAll()).split(QLatin1Char('\n')))
            lines << header.mark(line, attribute(), &marks);
        if (marks < header.leastMarks) {
            *error = QStringLiteral("only %1 declarations found to mark in %2").arg(marks).arg(original.fileName());
            return false;
        }
        QFile copy(m_markedRoot + QLatin1Char('/') + header.name);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(lines.join(QLatin1Char('\n')).toUtf8()) < 0) {
            *error = QStringLiteral("cannot write %1").arg(copy.fileName());
            return false;
        }
    }
    // The headers that include a marked one by a quoted name would find the original beside
    // them first.
    for (const MarkedHeader &header : headers) {
        const QString folder = header.name.section(QLatin1Char('/'), 0, -2);
        // The quotes are part of the text searched for, so that "qurl.h" is not found inside a
        // longer name such as "myqurl.h".
        const QByteArray quoted = '"' + header.name.section(QLatin1Char('/'), -1).toUtf8() + '"';
        const QDir qtFolder(qtHeaders + QLatin1Char('/') + folder);
        for (const QString &name : qtFolder.entryList(QDir::Files)) {
            const QString target = m_markedRoot + QLatin1Char('/') + folder + QLatin1Char('/') + name;
            // All marked copies are written by now, so a marked header, or one copied for an
            // earlier entry, is left as it is. QFile::copy() never overwrites and would fail on
            // it.
            if (QFile::exists(target))
                continue;
            QFile other(qtFolder.filePath(name));
            if (!other.open(QIODevice::ReadOnly))
                continue;
            if (other.readAll().contains(quoted) && !QFile::copy(other.fileName(), target)) {
                *error = QStringLiteral("cannot copy %1").arg(other.fileName());
                return false;
            }
        }
    }

    QFile file(m_binaryDir + QStringLiteral("/compile_commands.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 is missing: configure with CMAKE_EXPORT_COMPILE_COMMANDS").arg(file.fileName());
        return false;
    }
    // The slash at the end keeps "/p/src-old" from counting as inside "/p/src". The build folder
    // is tried before the source folder because it may lie within it: with source "/p" and build
    // "/p/build", "/p/build/tests/u.cpp" must become "tests/u.cpp", as "build/tests/u.cpp" would
    // have the top folder "build" and pass for program code.
    const QString build = m_binaryDir + QLatin1Char('/');
    const QString source = m_sourceDir + QLatin1Char('/');
    m_units.clear();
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
        const bool judged = sources == Sources::Tests
                                ? top == QLatin1String("tests")
                                : top != QLatin1String("tests") && top != QLatin1String("bench")
                                      && top != QLatin1String("deploy");
        if (!judged || relative.contains(QLatin1String("_autogen/")) || relative.contains(QLatin1String("/qrc_")))
            continue;
        // An entry without a "command" string gives no words and is skipped. Each unit kept
        // therefore has a first word, which compileEach() runs as the compiler.
        const QStringList arguments = shellWords(object.value(QStringLiteral("command")).toString());
        if (arguments.isEmpty())
            continue;
        m_units.append({path, object.value(QStringLiteral("directory")).toString(), arguments});
    }
    return true;
}

QStringList MarkedHeaderCheck::unitArguments(const Unit &unit) const
{
    // The loop starts at 1, past the compiler itself. From "g++ -MD -MF a.d -o a.o -c /p/a.cpp
    // -O2" for the unit /p/a.cpp only -O2 remains, followed by the check's definitions.
    QStringList arguments;
    const QStringList &command = unit.arguments;
    for (int index = 1; index < command.size(); ++index) {
        const QString &argument = command.at(index);
        // These options have their value in the next word, which has to go with them: left behind,
        // it would be read as another input file.
        if (argument == QLatin1String("-o") || argument == QLatin1String("-MF") || argument == QLatin1String("-MT")
            || argument == QLatin1String("-MQ")) {
            ++index;
            continue;
        }
        // With -Werror a marked declaration would be reported as an error: findUses() looks for
        // the word "warning" and would miss it, and the run would fail. The prefix also covers the
        // -Werror=name forms.
        if (argument == QLatin1String("-c") || argument == QLatin1String("-MD") || argument == QLatin1String("-MMD")
            || argument == unit.file || argument.startsWith(QLatin1String("-Werror")))
            continue;
        arguments << argument;
    }
    for (const QString &definition : m_definitions)
        arguments << QStringLiteral("-D") + definition;
    return arguments;
}

// The unit's own command, made to check syntax only against the marked headers.
QStringList MarkedHeaderCheck::checkArguments(const Unit &unit, const QString &file) const
{
    QStringList first;
    // The compiler searches -isystem folders in the order given, so the copies stand before the
    // unit's own. An include of <qurl.h> is found through the folder, one of <QtCore/qurl.h>
    // through the root added after the loop.
    for (const QString &folder : m_markedFolders)
        first << QStringLiteral("-isystem") << m_markedRoot + QLatin1Char('/') + folder;
    first << QStringLiteral("-isystem") << m_markedRoot;
    // The warning options follow the unit's own so that they win over a
    // -Wno-deprecated-declarations there. Plain output leaves out colours and source excerpts,
    // which the line patterns of findUses() do not expect. The file comes from the caller, since a
    // plant is compiled with the command of another unit.
    return first + unitArguments(unit)
           + QStringList{QStringLiteral("-fsyntax-only"), QStringLiteral("-fdiagnostics-plain-output"),
                         QStringLiteral("-Wdeprecated-declarations"),
                         // A marked declaration used by a library's template made for the
                         // code judged warns in the library's header.
                         QStringLiteral("-Wsystem-headers"), file};
}

void MarkedHeaderCheck::compileEach(
    const QList<QPair<Unit, QString>> &jobs,
    const std::function<QStringList(const Unit &, const QString &)> &arguments,
    const std::function<void(const QString &file, const QDir &directory, const QString &output)> &done,
    QStringList *errors) const
{
    // An unset variable, or one that is not a number, reads as 0 and gives one job per processor
    // core.
    int parallel = qEnvironmentVariableIntValue("TARN_JOBS");
    if (parallel <= 0)
        parallel = QThread::idealThreadCount();
    int next = 0;
    QList<QPair<QProcess *, QString>> running;
    // Tops up the running processes to the limit, then waits for the oldest. With four jobs and a
    // limit of 2, jobs 0 and 1 start, and job 2 starts once job 0 is done, even if job 1 ended
    // sooner.
    while (next < jobs.size() || !running.isEmpty()) {
        while (next < jobs.size() && running.size() < parallel) {
            const Unit &unit = jobs.at(next).first;
            auto *process = new QProcess;
            process->setWorkingDirectory(unit.directory);
            // Warnings come on standard error and the make rules of -M on standard output; merged,
            // one read serves both callers.
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(unit.arguments.first(), arguments(unit, jobs.at(next).second));
            running.append({process, jobs.at(next).second});
            ++next;
        }
        // Taking the oldest hands over results in the order of the jobs, whichever compiler ends
        // first. The callbacks run one after another on the calling thread, so they can fill
        // shared lists without a lock.
        const QPair<QProcess *, QString> first = running.takeFirst();
        QProcess *process = first.first;
        // A hang of the compiler is bounded; its speed is not what is checked.
        if (!process->waitForFinished(10 * 60 * 1000)) {
            // waitForFinished() also returns false for a compiler that could not be started, so
            // that case is reported here too.
            errors->append(QStringLiteral("%1: the compiler did not end").arg(first.second));
            process->kill();
            process->waitForFinished();
        }
        const QString output = QString::fromLocal8Bit(process->readAll());
        // A killed process counts as crashed, so a hang adds this second error, with whatever the
        // compiler had written by then.
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
            errors->append(QStringLiteral("%1 did not compile:\n%2").arg(first.second, compilerErrors(output).left(4000)));
        // Called after a failed run as well: findings printed before the failure are kept beside
        // the error.
        done(first.second, QDir(process->workingDirectory()), output);
        delete process;
    }
}

QList<MarkedHeaderCheck::Unit> MarkedHeaderCheck::unitsIncluding(const QString &header, QStringList *errors) const
{
    // Both sides of the comparison below are absolute and cleaned, because the make rules may name
    // a header relative to the unit's working directory.
    const QString path = QDir::cleanPath(m_sourceDir + QLatin1Char('/') + header);
    QList<QPair<Unit, QString>> jobs;
    for (const Unit &unit : m_units)
        jobs.append({unit, unit.file});
    QSet<QString> including;
    compileEach(
        jobs,
        [this](const Unit &unit, const QString &file) {
            // The headers the unit includes, as make rules, with nothing compiled.
            return unitArguments(unit) + QStringList{QStringLiteral("-M"), file};
        },
        [&](const QString &file, const QDir &directory, const QString &output) {
            // Make rules continue a line with a backslash, so backslashes separate words as spaces
            // do: "a.o: a.cpp \" followed by " b.h" gives "a.o:", "a.cpp" and "b.h".
            static const QRegularExpression separators(QStringLiteral("[\\s\\\\]+"));
            for (const QString &word : output.split(separators, Qt::SkipEmptyParts)) {
                if (QDir::cleanPath(directory.absoluteFilePath(word)) == path) {
                    including.insert(file);
                    break;
                }
            }
        },
        errors);
    // Going through m_units again restores their order, which the set does not keep.
    QList<Unit> units;
    for (const Unit &unit : m_units) {
        if (including.contains(unit.file))
            units << unit;
    }
    return units;
}

QList<MarkedHeaderCheck::Finding> MarkedHeaderCheck::findUses(const QList<QPair<Unit, QString>> &jobs,
                                                              QStringList *errors) const
{
    // The groups are the file, the line and the rule's words with all that follows them, less the
    // option name in brackets. With the words "no f here", "a.cpp:12:5: warning: 'f' is
    // deprecated: no f here: use g [-Wdeprecated-declarations]" gives a.cpp, 12 and "no f here:
    // use g". Deprecations that Qt itself declares lack the words and do not match. The words are
    // escaped since they may hold characters special to a pattern.
    const QRegularExpression warning(
        QStringLiteral("^(.+?):(\\d+):\\d+: warning: .*?(%1.*?)(?: \\[-W[^\\]]+\\])?$")
            .arg(QRegularExpression::escape(m_words)),
        QRegularExpression::MultilineOption);
    static const QRegularExpression macroExpansion(QStringLiteral("^(.+?):(\\d+):\\d+: note: in expansion of macro "));
    // The start of a diagnostic's context (a function, an instantiation, the global scope).
    static const QRegularExpression contextStart(QStringLiteral("^(.+?): (?:In |At global scope)"));
    static const QRegularExpression requiredFrom(QStringLiteral("^(.+?):(\\d+):\\d+:\\s+required from "));
    // The code judged is in the source folder (a unity unit of the build includes it from
    // there); the build's own files (the marked copies among them) are not.
    const auto isJudged = [this](const QString &file) {
        const QString path = QDir::cleanPath(file);
        return path.startsWith(m_sourceDir + QLatin1Char('/')) && !path.startsWith(m_binaryDir + QLatin1Char('/'));
    };
    QList<Finding> findings;
    // Shared by all the jobs, because a use in a header is warned of again in every unit that
    // includes it.
    QSet<QString> seen;
    const auto judge = [&](const QString &, const QDir &workingDirectory, const QString &output) {
        const QStringList outputLines = output.split(QLatin1Char('\n'));
        // The places, innermost first, of the template instantiation the warnings that follow
        // are in, until the compiler names another context.
        QList<QPair<QString, QString>> instantiatedFrom;
        for (int index = 0; index < outputLines.size(); ++index) {
            const QString &outputLine = outputLines.at(index);
            if (contextStart.match(outputLine).hasMatch())
                instantiatedFrom.clear();
            const QRegularExpressionMatch from = requiredFrom.match(outputLine);
            if (from.hasMatch())
                instantiatedFrom.append({from.captured(1), from.captured(2)});
            const QRegularExpressionMatch match = warning.match(outputLine);
            if (!match.hasMatch())
                continue;
            // The compiler names a context once for the diagnostics given in it.
            const QList<QPair<QString, QString>> &frames = instantiatedFrom;
            QString where = match.captured(1);
            QString lineText = match.captured(2);
            // A use in a library's template (std::make_unique, a container's emplace) made for
            // the code judged is that code's, at the innermost place of it that asked for the
            // template; a use in a library's own code is none of it.
            if (!isJudged(workingDirectory.absoluteFilePath(where))) {
                // The frames were appended innermost first, so the first one that matches is the
                // innermost place in the judged code.
                const auto judged = std::find_if(frames.cbegin(), frames.cend(),
                                                 [&](const QPair<QString, QString> &frame) {
                                                     return isJudged(workingDirectory.absoluteFilePath(frame.first));
                                                 });
                if (judged == frames.cend())
                    continue;
                where = judged->first;
                lineText = judged->second;
            }
            // A use inside a macro is the program's where the macro is used, not at its
            // #define: the outermost expansion the compiler notes is the use.
            for (int note = index + 1; note < outputLines.size(); ++note) {
                const QRegularExpressionMatch expansion = macroExpansion.match(outputLines.at(note));
                if (!expansion.hasMatch())
                    break;
                where = expansion.captured(1);
                lineText = expansion.captured(2);
            }
            // Made absolute and cleaned before it enters the key, so that units compiled in
            // different directories name one file alike.
            const QString file = QDir::cleanPath(workingDirectory.absoluteFilePath(where));
            // What Qt's tools write from a form (a fixed property) is not the program's code.
            if (file.contains(QLatin1String("_autogen/")))
                continue;
            const int line = lineText.toInt();
            const QString words = match.captured(3);
            // A line may use declarations of one rule marked with different words.
            const QString key = QStringLiteral("%1:%2:%3").arg(file).arg(line).arg(words);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            // The text is only for the reader: if the file cannot be opened or has no such line,
            // it stays empty and the finding still counts.
            QFile source(file);
            QString text;
            if (source.open(QIODevice::ReadOnly))
                text = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n')).value(line - 1).trimmed();
            findings.append({file, line, text, words});
        }
    };
    compileEach(jobs, [this](const Unit &unit, const QString &file) { return checkArguments(unit, file); }, judge,
                errors);
    return findings;
}

QList<MarkedHeaderCheck::Unit> MarkedHeaderCheck::unitsCompiling(const QString &source) const
{
    const QString path = m_sourceDir + QLatin1Char('/') + source;
    QList<Unit> compiling;
    for (const Unit &unit : m_units) {
        if (unit.file == path) {
            compiling << unit;
            continue;
        }
        // A unity unit is recognised by its text, which includes the source by its full path in
        // quotes. This is why the path is built from the source folder and not compared by file
        // name alone.
        QFile file(unit.file);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains('"' + path.toUtf8() + '"'))
            compiling << unit;
    }
    return compiling;
}

QList<MarkedHeaderCheck::Finding> MarkedHeaderCheck::findUsesInProgram(QStringList *errors) const
{
    // Which units these are was settled by the Sources value given to prepare(); after
    // Sources::Tests they are the tests' units.
    QList<QPair<Unit, QString>> jobs;
    for (const Unit &unit : m_units)
        jobs.append({unit, unit.file});
    return findUses(jobs, errors);
}

MarkedHeaderCheck::PlantLines MarkedHeaderCheck::judgePlant(const Unit &unit, const QString &plant,
                                                            const QStringList &files,
                                                            const std::function<bool(const Finding &)> &kept) const
{
    const auto place = [this](const QString &file, int line) {
        return QStringLiteral("%1:%2").arg(relativePath(file)).arg(line, 4, 10, QLatin1Char('0'));
    };
    PlantLines lines;
    for (const QString &file : files) {
        for (int line : linesEnding(file, QStringLiteral("// named")))
            lines.marked << place(file, line);
        for (int line : linesEnding(file, QStringLiteral("// passes")))
            lines.passing << place(file, line);
    }
    // The plant takes the place of the unit's own file in its command, so it is judged with the
    // include paths and flags of real code. A finding outside the files listed is named too,
    // unless kept turns it down.
    for (const Finding &finding : findUses({{unit, plant}}, &lines.errors)) {
        if (!kept || kept(finding))
            lines.named << place(finding.file, finding.line);
    }
    // Findings come in the order the compiler reports them and marked lines in that of the files;
    // sorted alike, the two lists can be compared as wholes.
    std::sort(lines.marked.begin(), lines.marked.end());
    std::sort(lines.named.begin(), lines.named.end());
    return lines;
}

QString MarkedHeaderCheck::relativePath(const QString &file) const
{
    return QDir(m_sourceDir).relativeFilePath(file);
}

QString MarkedHeaderCheck::listed(const QList<Finding> &findings) const
{
    QStringList lines;
    // Line numbers are not padded here, as this text is for reading and is not sorted.
    for (const Finding &finding : findings)
        lines << QStringLiteral("%1:%2: %3").arg(relativePath(finding.file)).arg(finding.line).arg(finding.text);
    return lines.join(QLatin1Char('\n'));
}
