#include "MarkedHeaderCheck.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QRegularExpression>
#include <QtCrypto>
#include <QtTest>

// A whole number the database sends is read as the column that holds it is wide: a 64-bit id
// (BIGINT) read into 32 bits names another record. The program reads a 32-bit number out of a
// statement's row in one way, Kalvex::StoredInt, which looks at the column the server sent it
// from and names, at run time, a read of a 64-bit one (TestEnvironment::finish fails every test
// program that made one). This check gives that its reach: it compiles each of the program's
// sources against copies of QtSql's qsqlquery.h and qsqlrecord.h in which the value of a row
// (QSqlQuery::value and QSqlRecord::value, by index or by name) is a QVariant whose ways to a
// number of 32 bits or fewer (toInt, toUInt, value<T>() and qvariant_cast<T>() of such a T) are
// marked deprecated, and names the file and line of each use outside the reader. A 64-bit read
// (toLongLong, toULongLong), a text or a time passes, as does a value handed on whole. Out of
// its sight: a value first copied into a variable declared QVariant, and a query model's data.
namespace {

const char *const Deprecation = "32-bit read of a stored value: read it through Kalvex::StoredInt";
// The one place that reads a stored value into 32 bits.
const char *const ReaderSource = "foundation/StoredInt.cpp";
const char *const PlantSource = "tests/rules/plant/PlantedStoredInt.cpp";

using Finding = MarkedHeaderCheck::Finding;

// The row's value as the copies declare it: a QVariant that marks its narrow reads. It is
// declared inside the class whose value it is, once for each class.
QString markedValueClass(const QString &indent, const QString &attribute)
{
    return QStringLiteral(
               "%1class StoredValue : public QVariant\n"
               "%1{\n"
               "%1    template <typename T>\n"
               "%1    using Narrow = typename std::enable_if<std::is_arithmetic<T>::value && sizeof(T) <= 4 "
               "&& !std::is_floating_point<T>::value && !std::is_same<T, bool>::value, int>::type;\n"
               "%1    template <typename T>\n"
               "%1    using Other = typename std::enable_if<!(std::is_arithmetic<T>::value && sizeof(T) <= 4 "
               "&& !std::is_floating_point<T>::value && !std::is_same<T, bool>::value), int>::type;\n"
               "%1public:\n"
               "%1    StoredValue(const QVariant &value) : QVariant(value) {}\n"
               "%1    %2int toInt(bool *ok = nullptr) const;\n"
               "%1    %2uint toUInt(bool *ok = nullptr) const;\n"
               "%1    template <typename T, Narrow<T> = 0>\n"
               "%1    %2T value() const;\n"
               "%1    template <typename T, Other<T> = 0>\n"
               "%1    T value() const;\n"
               "%1    template <typename T, Narrow<T> = 0>\n"
               "%1    %2friend T qvariant_cast(const StoredValue &value) { return T(); }\n"
               "%1};")
        .arg(indent, attribute);
}

// A marker for one header: the row's value by index and by name returns the marked value; the
// class goes before the first of them.
MarkedHeaderCheck::LineMarker valueMarker()
{
    return [](const QString &line, const QString &attribute, int *marks) -> QString {
        // The headers declare QVariant only; the marked value derives from it.
        if (line == QLatin1String("#include <QtSql/qtsqlglobal.h>"))
            return line + QStringLiteral("\n#include <QtCore/qvariant.h>\n#include <type_traits>");
        static const QRegularExpression value(
            QStringLiteral("^(\\s*)QVariant (value\\((?:int i|const QString ?& ?name)\\) const;)\\s*$"));
        const QRegularExpressionMatch match = value.match(line);
        if (!match.hasMatch())
            return line;
        const QString declaration = match.captured(1) + QStringLiteral("StoredValue ") + match.captured(2);
        return (*marks)++ == 0 ? markedValueClass(match.captured(1), attribute) + QLatin1Char('\n') + declaration
                               : declaration;
    };
}

QList<MarkedHeaderCheck::MarkedHeader> markedSqlHeaders()
{
    return {{QStringLiteral("QtSql/qsqlquery.h"), valueMarker(), 2},
            {QStringLiteral("QtSql/qsqlrecord.h"), valueMarker(), 2}};
}

} // namespace

class TestStoredIntCheck : public QObject
{
    Q_OBJECT

    MarkedHeaderCheck m_check{QStringLiteral(TARN_SOURCE_ROOT), QStringLiteral(TARN_BINARY_ROOT),
                              QStringLiteral("stored-int-check"), QLatin1String(Deprecation)};

    QList<Finding> outsideTheReader(const QList<Finding> &findings) const
    {
        QList<Finding> left;
        for (const Finding &finding : findings) {
            if (m_check.relativePath(finding.file) != QLatin1String(ReaderSource))
                left.append(finding);
        }
        return left;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_check.prepare(markedSqlHeaders(), &error), qPrintable(error));
        QVERIFY2(m_check.units().size() > 20, "the build lists few program sources: the check would pass on little");
    }

    // The check judges a planted source as it judges the program: each way of reading a stored
    // value into 32 bits is named with its line, and none of the ways that read it whole.
    void plantIsReported()
    {
        const QList<MarkedHeaderCheck::Unit> readerUnits = m_check.unitsCompiling(QLatin1String(ReaderSource));
        QVERIFY2(readerUnits.size() == 1, "the build does not compile the stored value reader once");
        const QString plant = m_check.sourceDir() + QLatin1Char('/') + QLatin1String(PlantSource);
        const MarkedHeaderCheck::PlantLines lines = m_check.judgePlant(readerUnits.first(), plant, {plant});
        QVERIFY2(lines.marked.size() >= 12 && lines.passing.size() >= 8,
                 "the plant holds fewer ways than it was written with");
        QVERIFY2(lines.errors.isEmpty(), qPrintable(lines.errors.join(QLatin1Char('\n'))));
        QCOMPARE(lines.named, lines.marked);
    }

    // The program reads no stored value into 32 bits but through the reader.
    void programReadsStoredNumbersThroughTheReader()
    {
        QStringList errors;
        const QList<Finding> all = m_check.findUsesInProgram(&errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // The reader's own read is seen: the check reached it.
        const QList<Finding> outside = outsideTheReader(all);
        QVERIFY2(all.size() > outside.size(), "the reader's own read was not seen: the check did not reach it");
        QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("%1 stored values read into 32 bits outside Kalvex::StoredInt:\n%2")
                                                   .arg(outside.size())
                                                   .arg(m_check.listed(outside))));
    }
};

TARN_TEST_MAIN(TestStoredIntCheck)
#include "tst_StoredIntCheck.moc"
