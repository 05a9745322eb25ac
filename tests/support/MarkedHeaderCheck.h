#pragma once

#include <QDir>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

// A rule over the program's code that the compiler judges: each program source is compiled
// (syntax only, with its own command from the build's compile_commands.json) against copies of
// Qt headers in which the declarations the rule forbids are marked [[deprecated("<the rule's
// words>")]], and each warning that carries the rule's words is a finding, named by file and
// line. Being the compiler's own judgement, it knows the types a call is made on.
class MarkedHeaderCheck
{
public:
    // One compile unit of the build.
    struct Unit
    {
        QString file;
        QString directory;
        QStringList arguments;
    };

    // A use of a marked declaration: where, the line's text, and the mark's words (the rule's
    // words and what the mark adds to them).
    struct Finding
    {
        QString file;
        int line = 0;
        QString text;
        QString words;
    };

    // Marks the lines of one header: given a line and the attribute to put before a marked
    // declaration, gives the line (or lines) the copy holds and counts each declaration marked.
    using LineMarker = std::function<QString(const QString &line, const QString &attribute, int *marks)>;

    // A Qt header to copy marked ("QtCore/qurl.h"), and the fewest declarations it must mark:
    // fewer means Qt's header changed and the rule would pass on what it no longer sees.
    struct MarkedHeader
    {
        QString name;
        LineMarker mark;
        int leastMarks = 1;
    };

    // Whose code a rule judges: the program's, or the tests' own (the test programs and their
    // shared support).
    enum class Sources { Program, Tests };

    // ruleName names the folder of the copies in the build; words is the rule's message.
    MarkedHeaderCheck(const QString &sourceDir, const QString &binaryDir, const QString &ruleName,
                      const QString &words);

    // Makes the marked copies (beside them the headers of their folders that include them by a
    // quoted name, so that those find the copies first) and reads the compile units judged: for
    // the program every C++ unit but those of the tests, the benchmarks and the demo's
    // stand-ins; for the tests those of the tests; never the code that Qt's tools generate.
    // False, with error, when either fails.
    [[nodiscard]] bool prepare(const QList<MarkedHeader> &headers, QString *error,
                               Sources sources = Sources::Program);

    // A marker that puts the attribute before each declaration matching pattern (the
    // declaration in its second group, the indentation in its first), and after the line what
    // after gives for it, if anything (a declaration the copy adds).
    static LineMarker markerOf(const QRegularExpression &pattern,
                               const std::function<QString(const QRegularExpressionMatch &, const QString &)>
                                   &after = nullptr);
    // The numbers of the lines of a file (a rule's plant) that end with the comment given.
    static QList<int> linesEnding(const QString &file, const QString &comment);

    // A macro defined for every compile of the check ("NAME" or "NAME=value"), for code that
    // gives the compiler more to judge under a rule's own definition.
    void addDefinition(const QString &definition) { m_definitions << definition; }

    const QList<Unit> &units() const { return m_units; }
    // The units whose compile includes header (given relative to the source folder), as the
    // preprocessor finds it with the check's definitions: the units a rule about what the header
    // declares needs to compile. A unit the preprocessor cannot read is an error.
    QList<Unit> unitsIncluding(const QString &header, QStringList *errors) const;
    // The units that compile a program source (given relative to the source folder): its own,
    // or the build's unity units that include it.
    QList<Unit> unitsCompiling(const QString &source) const;
    QString sourceDir() const { return m_sourceDir; }
    // The attribute a marked declaration carries.
    QString attribute() const;

    // Compiles each file with its unit's command, side by side, and gives each use of a marked
    // declaration once, but for those in code that Qt's tools generate (a form's fixed
    // properties). A file that does not compile is an error of the check.
    QList<Finding> findUses(const QList<QPair<Unit, QString>> &jobs, QStringList *errors) const;
    // The same over every program unit.
    QList<Finding> findUsesInProgram(QStringList *errors) const;

    // A rule's plant judged: the lines of its files that end "// named", those that end
    // "// passes", and those the check names when it compiles the plant with unit (a finding
    // only where kept says so, if given), each as "file:line", in order.
    struct PlantLines
    {
        QStringList marked;
        QStringList passing;
        QStringList named;
        QStringList errors;
    };
    PlantLines judgePlant(const Unit &unit, const QString &plant, const QStringList &files,
                          const std::function<bool(const Finding &)> &kept = nullptr) const;

    // The file relative to the source folder.
    QString relativePath(const QString &file) const;
    // "file:line: text", one finding a line.
    QString listed(const QList<Finding> &findings) const;

private:
    // The unit's own command, without its file and what makes an object or a dependency file.
    QStringList unitArguments(const Unit &unit) const;
    QStringList checkArguments(const Unit &unit, const QString &file) const;
    // Runs the compiler for each job side by side (TARN_JOBS at a time) with the arguments
    // given for it, and hands each its merged output; a run that fails or hangs is an error.
    void compileEach(const QList<QPair<Unit, QString>> &jobs,
                     const std::function<QStringList(const Unit &, const QString &)> &arguments,
                     const std::function<void(const QString &file, const QDir &directory, const QString &output)> &done,
                     QStringList *errors) const;

    QString m_sourceDir;
    QString m_binaryDir;
    QString m_ruleName;
    QString m_words;
    QString m_markedRoot;
    QStringList m_markedFolders;
    QList<Unit> m_units;
    QStringList m_definitions;
};
