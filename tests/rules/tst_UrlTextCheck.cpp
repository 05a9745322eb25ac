#include "MarkedHeaderCheck.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QtCrypto>
#include <QtTest>

// The program makes every URL from values in one way, Kalvex::UrlMaker (foundation/UrlMaker.cpp):
// each value one encoded path segment (never "." or ".."), or an encoded query item, a
// configured host set as a host. This check holds that rule: it compiles each of the program's
// sources against copies of Qt's qurl.h and qurlquery.h whose members that take text are marked
// deprecated (QUrl's constructor and assignment from a QString, setUrl, setScheme,
// setAuthority, setUserInfo, setUserName, setPassword, setHost, setPath, setQuery and
// setFragment of a QString, fromEncoded, fromUserInput, fromStringList; QUrlQuery's
// constructor and setQuery of a QString), and names the file and line of each use outside the
// maker. A text turned into a URL on the way (a QString given where a QUrl is taken, resolved()
// with a text) meets the marked constructor too.
//
// A URL written as one string literal, QUrl("https://..."), is fixed and no value: the copy of
// qurl.h adds a constructor from a const char array, which a literal matches before any
// conversion to QString. Any QString (QStringLiteral too, which .arg() may follow), a char
// pointer or a char array that can change is named. URLs the program does not make (one a server
// sent, opened as it came; one the user typed; a document's resource name) are read through the
// maker's received(), typed() and documentResource(), so that the maker stays the one place.
namespace {

const char *const Deprecation = "URL made from text: make it with Kalvex::UrlMaker";
// The one place that makes URLs from text.
const char *const MakerSource = "foundation/UrlMaker.cpp";
const char *const PlantSource = "tests/rules/plant/PlantedUrlText.cpp";

using Finding = MarkedHeaderCheck::Finding;

QList<MarkedHeaderCheck::MarkedHeader> markedUrlHeaders()
{
    const QRegularExpression urlMembers(QStringLiteral(
        "^(\\s*)((?:explicit\\s+)?QUrl\\(const QString &"
        "|QUrl &operator=\\(const QString &"
        "|void set(?:Url|Scheme|Authority|UserInfo|UserName|Password|Host|Path|Query|Fragment)\\(const QString &"
        "|static QUrl (?:fromEncoded|fromUserInput)\\("
        "|static QList<QUrl> fromStringList\\()"));
    // Beside the constructor from a QString: one from a literal, which passes, and one from a
    // char array that can change, which does not.
    const auto literalConstructors = [](const QRegularExpressionMatch &match, const QString &attribute) -> QString {
        const QString indent = match.captured(1);
        const QString explicitWord =
            match.captured(2).startsWith(QLatin1String("explicit")) ? QStringLiteral("explicit ") : QString();
        if (!match.captured(2).contains(QLatin1String("QUrl(const QString")))
            return QString();
        return QStringLiteral("%1template <int N> %2QUrl(const char (&literal)[N], ParsingMode mode = TolerantMode);\n"
                              "%1template <int N> %3%2QUrl(char (&text)[N], ParsingMode mode = TolerantMode);")
            .arg(indent, explicitWord, attribute);
    };
    const QRegularExpression queryMembers(
        QStringLiteral("^(\\s*)((?:explicit\\s+)?QUrlQuery\\(const QString &|void setQuery\\(const QString &)"));
    // QUrl: the constructor in both of its forms, the assignment, ten setters, fromEncoded, two
    // of fromUserInput and fromStringList.
    return {{QStringLiteral("QtCore/qurl.h"), MarkedHeaderCheck::markerOf(urlMembers, literalConstructors), 17},
            {QStringLiteral("QtCore/qurlquery.h"), MarkedHeaderCheck::markerOf(queryMembers), 2}};
}

QList<Finding> outsideTheMaker(const MarkedHeaderCheck &check, const QList<Finding> &findings)
{
    QList<Finding> left;
    for (const Finding &finding : findings) {
        if (check.relativePath(finding.file) != QLatin1String(MakerSource))
            left.append(finding);
    }
    return left;
}

} // namespace

class TestUrlTextCheck : public QObject
{
    Q_OBJECT

    MarkedHeaderCheck m_check{QStringLiteral(TARN_SOURCE_ROOT), QStringLiteral(TARN_BINARY_ROOT),
                              QStringLiteral("url-text-check"), QLatin1String(Deprecation)};

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_check.prepare(markedUrlHeaders(), &error), qPrintable(error));
    }

    // The check judges a planted source as it judges the program: each way of making a URL from
    // text is named with its line, and none of the clean twins.
    void plantIsReported()
    {
        QVERIFY2(!m_check.units().isEmpty(), "the build lists no program sources to compile the plant as");
        // The plant is compiled as the maker is, with the maker's header in reach.
        const QList<MarkedHeaderCheck::Unit> makerUnits = m_check.unitsCompiling(QLatin1String(MakerSource));
        QVERIFY2(makerUnits.size() == 1, "the build does not compile the URL maker once");
        const QString plant = m_check.sourceDir() + QLatin1Char('/') + QLatin1String(PlantSource);
        const MarkedHeaderCheck::PlantLines lines = m_check.judgePlant(makerUnits.first(), plant, {plant});
        QVERIFY2(lines.marked.size() >= 20 && lines.passing.size() >= 5,
                 "the plant holds fewer ways than it was written with");
        QVERIFY2(lines.errors.isEmpty(), qPrintable(lines.errors.join(QLatin1Char('\n'))));
        QCOMPARE(lines.named, lines.marked);
    }

    // The program's sources make no URL from text outside the maker.
    void programMakesUrlsThroughTheMaker()
    {
        QVERIFY2(!m_check.units().isEmpty(), "the build lists no program sources: the check would pass on nothing");
        QStringList errors;
        const QList<Finding> all = m_check.findUsesInProgram(&errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // The maker's own uses are seen: the check reached it.
        const QList<Finding> outside = outsideTheMaker(m_check, all);
        QVERIFY2(all.size() > outside.size(), "the maker's own uses were not seen: the check did not reach it");
        QVERIFY2(outside.isEmpty(),
                 qPrintable(QStringLiteral("%1 URLs made from text outside Kalvex::UrlMaker:\n%2")
                                .arg(outside.size())
                                .arg(m_check.listed(outside))));
    }
};

TARN_TEST_MAIN(TestUrlTextCheck)
#include "tst_UrlTextCheck.moc"
