#include "MarkedHeaderCheck.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QRegularExpression>
#include <QtCrypto>
#include <QtTest>

// A whole number the database sends is read as the column that holds it is wide: a 64-bit id
// (BIGINT) read into 32 bits names another record. The program reads a 32-bit number out of a
// statement's row, or out of a model's cell, in one way, Kalvex::StoredInt, which looks at the
// column the server sent it from (through a model's proxies to its query model) and names, at
// run time, a read of a 64-bit one (TestEnvironment::finish fails every test program that made
// one). This check gives that its reach. It compiles each of the program's sources against
// copies of Qt's headers in which
// - the value of a row (QSqlQuery::value and QSqlRecord::value, by index or by name) and the
//   data of a model index (QModelIndex::data, QPersistentModelIndex::data) are a QVariant whose
//   ways to a number of 32 bits or fewer (toInt, toUInt, value<T>() and qvariant_cast<T>() of
//   such a T, and the same reads of its toString()) are marked deprecated;
// - such a value copied or assigned into a variable, a member or a return value declared
//   QVariant is marked as well: from there its later reads would be out of sight;
// - an item's text (QStandardItem::text) marks its narrow reads;
// and names the file and line of each use outside the reader. A 64-bit read (toLongLong,
// toULongLong), a text or a time passes, as does a value handed on whole by reference (to a
// function or a container) and a copy kept as it was read (auto). Out of its sight: a value
// bound to a reference declared const QVariant &, what a function or container that took one
// does with it, and an item's data (a virtual function).
namespace {

const char *const Deprecation = "32-bit read of a stored value: read it through Kalvex::StoredInt";
// The one place that reads a stored value into 32 bits.
const char *const ReaderSource = "foundation/StoredInt.cpp";
const char *const PlantSource = "tests/rules/plant/PlantedStoredInt.cpp";

using Finding = MarkedHeaderCheck::Finding;

// A copy of Qt's attribute with words added after the rule's own.
QString withWords(const QString &attribute, const QString &words)
{
    const QString end = QStringLiteral("\")]] ");
    Q_ASSERT(attribute.endsWith(end));
    return attribute.left(attribute.size() - end.size()) + words + end;
}

// A value's text as the copies declare it: a QString that marks its narrow reads.
QString markedTextClass(const QString &indent, const QString &attribute)
{
    return QStringLiteral("%1class Text : public QString\n"
                          "%1{\n"
                          "%1public:\n"
                          "%1    explicit Text(const QString &text) : QString(text) {}\n"
                          "%1    %2int toInt(bool *ok = nullptr, int base = 10) const;\n"
                          "%1    %2uint toUInt(bool *ok = nullptr, int base = 10) const;\n"
                          "%1    %2short toShort(bool *ok = nullptr, int base = 10) const;\n"
                          "%1    %2ushort toUShort(bool *ok = nullptr, int base = 10) const;\n"
                          "%1};")
        .arg(indent, attribute);
}

// A value as the copies declare it: a QVariant that marks its narrow reads, its text's narrow
// reads as well, and that the marked QVariant names when it is copied (it carries CopyNamed). It is declared inside the class
// whose value it is, once for each class.
QString markedValueClass(const QString &className, const QString &indent, const QString &attribute)
{
    return QStringLiteral(
               "%1class %3 : public QVariant\n"
               "%1{\n"
               "%1    template <typename T>\n"
               "%1    using Narrow = typename std::enable_if<std::is_arithmetic<T>::value && sizeof(T) <= 4 "
               "&& !std::is_floating_point<T>::value && !std::is_same<T, bool>::value, int>::type;\n"
               "%1    template <typename T>\n"
               "%1    using Other = typename std::enable_if<!(std::is_arithmetic<T>::value && sizeof(T) <= 4 "
               "&& !std::is_floating_point<T>::value && !std::is_same<T, bool>::value), int>::type;\n"
               "%1public:\n"
               "%1    using CopyNamed = void;\n"
               "%1    %3(const QVariant &value) : QVariant(value) {}\n"
               "%1    %2int toInt(bool *ok = nullptr) const;\n"
               "%1    %2uint toUInt(bool *ok = nullptr) const;\n"
               "%1    template <typename T, Narrow<T> = 0>\n"
               "%1    %2T value() const;\n"
               "%1    template <typename T, Other<T> = 0>\n"
               "%1    T value() const;\n"
               "%1    template <typename T, Narrow<T> = 0>\n"
               "%1    %2friend T qvariant_cast(const %3 &value) { return T(); }\n"
               "%4\n"
               "%1    Text toString() const;\n"
               "%1};")
        .arg(indent, attribute, className, markedTextClass(indent + QStringLiteral("    "), attribute));
}

// The headers declare QVariant only; the marked value derives from it.
QString withTraits(const QString &line, const QString &include)
{
    return line == include ? line + QStringLiteral("\n#include <QtCore/qvariant.h>\n#include <type_traits>") : line;
}

// A marker for a header of QtSql: the row's value by index and by name returns the marked
// value; the class goes before the first of them.
MarkedHeaderCheck::LineMarker rowValueMarker()
{
    return [](const QString &line, const QString &attribute, int *marks) -> QString {
        static const QRegularExpression value(
            QStringLiteral("^(\\s*)QVariant (value\\((?:int i|const QString ?& ?name)\\) const;)\\s*$"));
        const QRegularExpressionMatch match = value.match(line);
        if (!match.hasMatch())
            return withTraits(line, QStringLiteral("#include <QtSql/qtsqlglobal.h>"));
        const QString declaration = match.captured(1) + QStringLiteral("StoredValue ") + match.captured(2);
        return (*marks)++ == 0
                   ? markedValueClass(QStringLiteral("StoredValue"), match.captured(1), attribute) + QLatin1Char('\n')
                         + declaration
                   : declaration;
    };
}

// A marker for qabstractitemmodel.h: the data of a model index and of a persistent one returns
// the marked value, declared in each class, and the inline definition follows.
MarkedHeaderCheck::LineMarker cellValueMarker()
{
    return [](const QString &line, const QString &attribute, int *marks) -> QString {
        static const QRegularExpression data(
            QStringLiteral("^(\\s*)(inline )?QVariant (data\\(int role = Qt::DisplayRole\\) const;)\\s*$"));
        static const QRegularExpression definition(
            QStringLiteral("^inline QVariant (QModelIndex::data\\(int arole\\) const)\\s*$"));
        const QRegularExpressionMatch declared = data.match(line);
        if (declared.hasMatch()) {
            ++*marks;
            return markedValueClass(QStringLiteral("CellValue"), declared.captured(1), attribute) + QLatin1Char('\n')
                   + declared.captured(1) + declared.captured(2) + QStringLiteral("CellValue ") + declared.captured(3);
        }
        const QRegularExpressionMatch defined = definition.match(line);
        if (defined.hasMatch()) {
            ++*marks;
            return QStringLiteral("inline QModelIndex::CellValue ") + defined.captured(1);
        }
        return withTraits(line, QStringLiteral("#include <QtCore/qvariant.h>"));
    };
}

// A marker for qstandarditemmodel.h: an item's text is the marked text (its data, a virtual
// function, cannot be marked).
MarkedHeaderCheck::LineMarker itemTextMarker()
{
    return [](const QString &line, const QString &attribute, int *marks) -> QString {
        if (line == QLatin1String("    inline QString text() const {")) {
            ++*marks;
            return markedTextClass(QStringLiteral("    "), attribute) + QStringLiteral("\n    inline Text text() const {");
        }
        if (line == QLatin1String("        return qvariant_cast<QString>(data(Qt::DisplayRole));")) {
            ++*marks;
            return QStringLiteral("        return Text(qvariant_cast<QString>(data(Qt::DisplayRole)));");
        }
        return line;
    };
}

// A marker for qvariant.h: a marked value (one that carries CopyNamed) copied or assigned into a
// QVariant is named, where a plain copy or a reference to it is not.
MarkedHeaderCheck::LineMarker copyMarker()
{
    return [](const QString &line, const QString &attribute, int *marks) -> QString {
        static const QRegularExpression copy(QStringLiteral("^(\\s*)QVariant\\(const QVariant &other\\);\\s*$"));
        static const QRegularExpression assignment(
            QStringLiteral("^(\\s*)QVariant ?& ?operator=\\(const QVariant &other\\);\\s*$"));
        const QString named = withWords(attribute, QStringLiteral(" (copied into a QVariant, whose later reads are "
                                                                 "out of sight: keep it as read, auto)"));
        const QRegularExpressionMatch copied = copy.match(line);
        if (copied.hasMatch()) {
            ++*marks;
            return line + QStringLiteral("\n%1template <typename T, typename = typename T::CopyNamed>\n"
                                         "%1%2QVariant(const T &value) : QVariant(static_cast<const QVariant &>(value)) {}")
                              .arg(copied.captured(1), named);
        }
        const QRegularExpressionMatch assigned = assignment.match(line);
        if (assigned.hasMatch()) {
            ++*marks;
            return line + QStringLiteral("\n%1template <typename T, typename = typename T::CopyNamed>\n"
                                         "%1%2QVariant &operator=(const T &value) "
                                         "{ return *this = static_cast<const QVariant &>(value); }")
                              .arg(assigned.captured(1), named);
        }
        return line;
    };
}

QList<MarkedHeaderCheck::MarkedHeader> markedHeaders()
{
    return {{QStringLiteral("QtSql/qsqlquery.h"), rowValueMarker(), 2},
            {QStringLiteral("QtSql/qsqlrecord.h"), rowValueMarker(), 2},
            {QStringLiteral("QtCore/qabstractitemmodel.h"), cellValueMarker(), 3},
            {QStringLiteral("QtCore/qvariant.h"), copyMarker(), 2},
            {QStringLiteral("QtGui/qstandarditemmodel.h"), itemTextMarker(), 2}};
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
        QVERIFY2(m_check.prepare(markedHeaders(), &error), qPrintable(error));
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
        QVERIFY2(lines.marked.size() >= 24 && lines.passing.size() >= 20,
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
