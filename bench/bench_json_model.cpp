// Loads a reply's list of N objects with ten members into JsonStandardItemModel, with a
// sorting and filtering proxy and a table attached as a dialog has them, then sorts and
// filters through the proxy. Usage: bench_json_model [N ...] (default 20000 100000);
// the ratios compare the last size with the first, in processor time.

#include "JsonStandardItemModel.h"
#include "ProcessorTime.h"
#include "ReplyReader.h"
#include "SortFilterProxyModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTableView>
#include <QTextStream>


namespace {

using ProcessorTime::cpuMs;

// Builds the same objects for the same count, so runs can be compared. The multipliers scatter the
// values, which leaves the sort real work to do instead of rows already in order.
QJsonArray makeArray(int count)
{
    static const char *const venues[] = {"Fairfield", "Kingsgrove", "Penrith", "Hamilton",
                                         "Christchurch", "Dunedin", "Test Venue"};
    static const char *const kinds[] = {"Castle", "Slide", "Blower", "Obstacle", "Venue"};
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        QJsonObject object;
        object.insert(QStringLiteral("inventoryDbId"), 1000000 + i);
        object.insert(QStringLiteral("venueName"), QLatin1String(venues[(i * 31) % 7]));
        // The kind repeats every five objects, and object 3 gets (3 * 13) % 5 = 4, "Venue". One
        // object in five therefore carries the value that the populate filter in run() names.
        object.insert(QStringLiteral("equipmentType"), QLatin1String(kinds[(i * 13) % 5]));
        // Zero padding to seven digits makes text order equal number order. Object 126 gives
        // SN-0997794 and object 127 wraps round to SN-0005710, so the sort has to move it.
        object.insert(QStringLiteral("serialNumber"),
                      QStringLiteral("SN-%1").arg((i * 7919) % 1000003, 7, 10, QLatin1Char('0')));
        object.insert(QStringLiteral("description"),
                      QStringLiteral("Inflatable item number %1 of the catalogue").arg(i));
        object.insert(QStringLiteral("price"), (i % 977) * 1.25);
        object.insert(QStringLiteral("active"), i % 3 != 0);
        object.insert(QStringLiteral("purchasedDateUTC"),
                      QStringLiteral("2023-%1-%2 10:00:00")
                          .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                          .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        // Every fifth object holds a JSON null here, so the model also meets a member that is
        // present but has no value.
        object.insert(QStringLiteral("notes"), i % 5 == 0 ? QJsonValue() : QJsonValue("checked"));
        object.insert(QStringLiteral("hoursUsed"), (i * 37) % 5000);
        array.append(object);
    }
    return array;
}

// Processor times only, because the growth ratios in main() are taken from them; the elapsed times
// are just printed.
struct Timings
{
    double populateMs = 0;
    double filterMs = 0;
};

// Model, proxy and view are joined before any data arrives, so the populate figure includes their
// response to the model's changes. They are destroyed in reverse order, the view before the proxy
// and the proxy before the model.
Timings run(int count, QTextStream &out)
{
    const QJsonArray array = makeArray(count);
    Kalvex::JsonStandardItemModel model;
    Kalvex::SortFilterProxyModel proxy(nullptr);
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QTableView view;
    view.setModel(&proxy);
    view.setSortingEnabled(true);

    const QList<Kalvex::JsonStandardItemModel::Filter> filters = {
        {QStringLiteral("equipmentType"), QStringLiteral("Venue"),
         Kalvex::JsonStandardItemModel::NotEqual}};
    QElapsedTimer timer;
    timer.start();
    double cpu = cpuMs();
    // Wrapping the array in a reader belongs to the timed stretch; building the array does not.
    const Kalvex::ReplyReader reader = Kalvex::ReplyReader::ofValue(array, QStringLiteral("bench"), QStringLiteral("resource"));
    if (!model.populateFromReply(reader.root(), QStringList(), filters,
                                 {{QStringLiteral("serialNumber"), Kalvex::JsonStandardItemModel::Required::Shown}}))
        out << "not read: " << reader.failure() << "\n";
    const qint64 populated = timer.elapsed();
    const double populatedCpu = cpuMs() - cpu;

    timer.restart();
    view.sortByColumn(3, Qt::AscendingOrder);
    // Asking for the row count inside the timed stretch makes a proxy that maps its rows on demand
    // finish that work before the clock is read.
    const int sortedRows = proxy.rowCount();
    const qint64 sorted = timer.elapsed();

    // A selected row that passes the filter must stay selected.
    view.selectRow(0);
    timer.restart();
    // Both clocks restart after the selection, so selecting the row is not charged to the filter.
    cpu = cpuMs();
    // Key column -1 makes Qt's proxy search every column. The lower-case text below finds
    // "Penrith" because case sensitivity was turned off above.
    proxy.setFilterKeyColumn(-1);
    proxy.setFilterFixedString(QStringLiteral("penrith"));
    const int filteredRows = proxy.rowCount();
    const qint64 filtered = timer.elapsed();
    const double filteredCpu = cpuMs() - cpu;

    out << "populate_" << count << ": " << populated << " ms\n"
        << "sort_" << count << ": " << sorted << " ms\n"
        << "filter_" << count << ": " << filtered << " ms\n"
        << "populate_cpu_" << count << ": " << qRound(populatedCpu) << " ms\n"
        << "filter_cpu_" << count << ": " << qRound(filteredCpu) << " ms\n"
        << "rows_" << count << ": " << sortedRows << " rows\n"
        << "filtered_rows_" << count << ": " << filteredRows << " rows\n";
    // Flushed for each size, so the figures of a small size appear before a long run of the next
    // one.
    out.flush();
    return {populatedCpu, filteredCpu};
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform is read when QApplication is constructed, so it has to be set before that. A
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (counts.isEmpty())
        counts = {20000, 100000};
    QTextStream out(stdout);
    QList<Timings> timings;
    // An argument that is not a number reads as 0 and is raised to 1, so makeArray() gets at least
    // one object.
    for (int count : qAsConst(counts))
        timings.append(run(qMax(1, count), out));
    // Growth from the first size to the last, against the growth of the data.
    if (counts.size() > 1 && timings.first().populateMs > 0 && timings.first().filterMs > 0) {
        // The check above prevents division by a zero time. With the default sizes the size ratio
        // is 5; a time ratio near 5 means linear growth, and one near 25 means quadratic growth.
        out << "size_ratio: " << double(counts.last()) / qMax(1, counts.first()) << " times\n"
            << "populate_ratio: " << timings.last().populateMs / timings.first().populateMs
            << " times\n"
            << "filter_ratio: " << timings.last().filterMs / timings.first().filterMs
            << " times\n";
    }
    return 0;
}
