#include "MarkedHeaderCheck.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QtCrypto>
#include <QtTest>

// A signal, slot or method that a test names by text (SIGNAL(...), SLOT(...), a signature in a
// string or a variable) is not checked by the compiler: renamed since, a spy of it only warns
// and counts nothing, a connection or a call only warns and does nothing. Tests reach members by
// pointer, or by name through the checked ways, TARN_SPY_BY_NAME and TARN_CALL_BY_NAME, which
// fail the test when the member is gone. This check holds that rule: it compiles each of the
// tests' sources (syntax only, as the build compiles them) against copies of Qt's headers whose
// members taking a signature as text are marked deprecated (QSignalSpy's constructor from a
// signature; QObject's connect and disconnect by signature, static and member; QMetaObject's
// invokeMethod by name; QTimer's singleShot to a slot by name), and names the file and line of
// each use outside the checked ways. The compiler sees every spelling: a spy made with new, in
// braces or in a smart pointer, a signature in a variable, a call inside a macro.
// A disconnection from everything (nullptr for the signal and the member) names nothing and
// passes.
namespace {

const char *const Deprecation = "member named by text: use a member pointer, TARN_SPY_BY_NAME or TARN_CALL_BY_NAME";
// The checked ways, the one place that names members by text.
const char *const CheckedSources[] = {"tests/support/SignalSpyByName.cpp", "tests/support/CallByName.cpp"};
const char *const PlantSource = "tests/rules/plant/PlantedMembersByName.cpp";

using Finding = MarkedHeaderCheck::Finding;

// A marker that replaces a declaration matching pattern by what replace gives for it (the
// match, the attribute), counting one mark.
MarkedHeaderCheck::LineMarker replacingMarker(
    const QRegularExpression &pattern,
    const std::function<QString(const QRegularExpressionMatch &, const QString &)> &replace)
{
    return [pattern, replace](const QString &line, const QString &attribute, int *marks) -> QString {
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch())
            return line;
        ++*marks;
        return replace(match, attribute);
    };
}

// A marker that tries each of markers in turn, and gives the first that marks the line.
MarkedHeaderCheck::LineMarker firstOf(const QList<MarkedHeaderCheck::LineMarker> &markers)
{
    return [markers](const QString &line, const QString &attribute, int *marks) -> QString {
        for (const MarkedHeaderCheck::LineMarker &marker : markers) {
            const int before = *marks;
            const QString marked = marker(line, attribute, marks);
            if (*marks != before)
                return marked;
        }
        return line;
    };
}

QList<MarkedHeaderCheck::MarkedHeader> markedByNameHeaders()
{
    using Check = MarkedHeaderCheck;
    // QObject: connect by signature, static and member; disconnect by signature, static and
    // member. A disconnection of everything names no member: the copy gives it overloads of its
    // own (nullptr for the signal and the member, no argument, a receiver alone), unmarked.
    const auto qobjectMarker = firstOf(
        {Check::markerOf(QRegularExpression(QStringLiteral(
             "^(\\s*)((?:static|inline) QMetaObject::Connection connect\\(const QObject \\*sender, const char \\*signal,)"))),
         replacingMarker(QRegularExpression(QStringLiteral(
                             "^(\\s*)(static bool disconnect\\(const QObject \\*sender, const char \\*signal,.*)$")),
                         [](const QRegularExpressionMatch &match, const QString &attribute) {
                             return QStringLiteral("%1static bool disconnect(const QObject *sender, std::nullptr_t, "
                                                   "const QObject *receiver, std::nullptr_t);\n%1%2%3")
                                 .arg(match.captured(1), attribute, match.captured(2));
                         }),
         replacingMarker(QRegularExpression(QStringLiteral(
                             "^(\\s*)inline bool disconnect\\(const char \\*signal = nullptr,(.*)$")),
                         [](const QRegularExpressionMatch &match, const QString &attribute) {
                             return QStringLiteral("%1inline bool disconnect() const "
                                                   "{ return disconnect(this, nullptr, nullptr, nullptr); }\n"
                                                   "%1%2inline bool disconnect(const char *signal,%3")
                                 .arg(match.captured(1), attribute, match.captured(2));
                         }),
         replacingMarker(QRegularExpression(QStringLiteral(
                             "^(\\s*)inline bool disconnect\\(const QObject \\*receiver, const char \\*member = nullptr\\)(.*)$")),
                         [](const QRegularExpressionMatch &match, const QString &attribute) {
                             return QStringLiteral("%1inline bool disconnect(const QObject *receiver) const "
                                                   "{ return disconnect(this, nullptr, receiver, nullptr); }\n"
                                                   "%1%2inline bool disconnect(const QObject *receiver, const char *member)%3")
                                 .arg(match.captured(1), attribute, match.captured(2));
                         })});
    return {{QStringLiteral("QtTest/qsignalspy.h"),
             Check::markerOf(QRegularExpression(
                 QStringLiteral("^(\\s*)(explicit QSignalSpy\\(const QObject \\*obj, const char \\*aSignal\\))"))),
             1},
            {QStringLiteral("QtCore/qobject.h"), qobjectMarker, 5},
            {QStringLiteral("QtCore/qobjectdefs.h"),
             Check::markerOf(QRegularExpression(
                 QStringLiteral("^(\\s*)(static (?:inline )?bool invokeMethod\\(QObject \\*obj, const char \\*member,)"))),
             4},
            {QStringLiteral("QtCore/qtimer.h"),
             Check::markerOf(QRegularExpression(QStringLiteral(
                 "^(\\s*)(static void singleShot\\(int msec, (?:Qt::TimerType timerType, )?const QObject \\*receiver, "
                 "const char \\*member\\))"))),
             2}};
}

bool isChecked(const MarkedHeaderCheck &check, const Finding &finding)
{
    for (const char *source : CheckedSources) {
        if (check.relativePath(finding.file) == QLatin1String(source))
            return true;
    }
    return false;
}

} // namespace

class TestMembersByNameCheck : public QObject
{
    Q_OBJECT

    MarkedHeaderCheck m_check{QStringLiteral(TARN_SOURCE_ROOT), QStringLiteral(TARN_BINARY_ROOT),
                              QStringLiteral("members-by-name-check"), QLatin1String(Deprecation)};

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_check.prepare(markedByNameHeaders(), &error, MarkedHeaderCheck::Sources::Tests), qPrintable(error));
    }

    // The check judges a planted source as it judges the tests: each way of naming a member by
    // text is named with its line, and none of the checked ways or the calls by member pointer.
    void plantIsReported()
    {
        // The plant is compiled as the checked spy is, with the tests' support in reach.
        const QList<MarkedHeaderCheck::Unit> spyUnits = m_check.unitsCompiling(QLatin1String(CheckedSources[0]));
        QVERIFY2(spyUnits.size() == 1, "the build does not compile the checked spy once");
        const QString plant = m_check.sourceDir() + QLatin1Char('/') + QLatin1String(PlantSource);
        const MarkedHeaderCheck::PlantLines lines = m_check.judgePlant(spyUnits.first(), plant, {plant});
        QVERIFY2(lines.marked.size() >= 22 && lines.passing.size() >= 11,
                 "the plant holds fewer ways than it was written with");
        QVERIFY2(lines.errors.isEmpty(), qPrintable(lines.errors.join(QLatin1Char('\n'))));
        QCOMPARE(lines.named, lines.marked);
    }

    // The tests name no member by text outside the checked ways.
    void testsNameMembersOnlyTheCheckedWay()
    {
        QVERIFY2(m_check.units().size() > 100, "the build lists few test sources: the check would pass on little");
        QStringList errors;
        const QList<Finding> all = m_check.findUsesInProgram(&errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QList<Finding> outside;
        for (const Finding &finding : all) {
            if (!isChecked(m_check, finding))
                outside << finding;
        }
        // The checked ways' own uses are seen: the check reached them.
        QVERIFY2(all.size() >= outside.size() + 2, "the checked ways' own uses were not seen: the check did not reach them");
        QVERIFY2(outside.isEmpty(),
                 qPrintable(QStringLiteral("%1 members named by text outside the checked ways:\n%2")
                                .arg(outside.size())
                                .arg(m_check.listed(outside))));
    }
};

TARN_TEST_MAIN(TestMembersByNameCheck)
#include "tst_MembersByNameCheck.moc"
