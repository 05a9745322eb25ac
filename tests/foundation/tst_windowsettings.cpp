/*
 * Checks that window sizes and column widths survive a save and a restore through the
 * application's default QSettings, and pins down the bytes that column widths are stored as. Tests
 * that save compare the stored value with bytes built by hand or read it back into fresh widgets,
 * while the restore test writes such bytes itself. The settings store is shared by all the
 * functions, so init clears it before each function and each data row.
 */
#include "TestEnvironment.h"
#include "WindowSettings.h"

#include <QApplication>
#include <QDataStream>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QtCrypto>

using Kalvex::WindowSettings;

class TestWindowSettings : public QObject
{
    Q_OBJECT

private:
    // Builds the expected value without QDataStream, so the layout is checked independently of it.
    // {40, 120, 75} gives 16 bytes: 00000003 00000028 00000078 0000004b in hex. An empty list
    // still gives four zero bytes, not an empty array.
    static QByteArray widthBytes(const QList<int> &widths)
    {
        // Big-endian 32-bit count followed by 32-bit widths.
        QByteArray bytes;
        auto append32 = [&bytes](quint32 value) {
            // The shifts 24, 16, 8, 0 put the highest byte first. The counter must be signed, as
            // the loop ends when it reaches -8.
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.append(char((value >> shift) & 0xff));
        };
        append32(quint32(widths.size()));
        for (int width : widths)
            append32(quint32(width));
        return bytes;
    }

    // The view must have a model, which gives the number of columns to read.
    static QList<int> columnWidths(const QTableView &view)
    {
        QList<int> widths;
        for (int column = 0; column < view.model()->columnCount(); ++column)
            widths.append(view.columnWidth(column));
        return widths;
    }

private slots:
    void init() { TestEnvironment::clearSettings(); }

    void geometryIsRestoredInTheApplicationsSettings()
    {
        QWidget saved;
        saved.setGeometry(120, 140, 432, 321);
        WindowSettings(QStringLiteral("AuditReportDlg")).saveWindowGeometry(&saved);

        QSettings settings;
        // Looks the value up through a separate default QSettings, which shows both the key and
        // the store that it went to.
        QVERIFY(!settings.value(QStringLiteral("AuditReportDlg/geometry")).toByteArray().isEmpty());

        QWidget restored;
        // Differs from the saved size, so 432 by 321 can come only from the restore. The position
        // is not compared.
        restored.resize(50, 60);
        WindowSettings(QStringLiteral("AuditReportDlg")).restoreWindowGeometry(&restored);
        QCOMPARE(restored.size(), QSize(432, 321));
    }

    void firstRunKeepsTheDesignedSizes()
    {
        QWidget widget;
        widget.resize(300, 200);
        QStandardItemModel model(2, 3);
        QTableView view;
        view.setObjectName(QStringLiteral("tableViewSales"));
        view.setModel(&model);
        view.setColumnWidth(1, 77);
        WindowSettings settings(QStringLiteral("DailySalesDlg 1"));
        // Nothing is stored under this name, so both restores must leave the sizes set above
        // alone.
        settings.restoreWindowGeometry(&widget);
        settings.restoreColumnWidths(&view);
        QCOMPARE(widget.size(), QSize(300, 200));
        QCOMPARE(view.columnWidth(1), 77);
    }

    void columnWidthsAreStoredInTheStreamFormat_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("three columns") << 3 << QList<int>{40, 120, 75};
        // Expects a stored count of zero; a save that wrote nothing would read back as an empty
        // array and fail.
        QTest::newRow("no columns") << 0 << QList<int>{};
    }

    void columnWidthsAreStoredInTheStreamFormat()
    {
        QFETCH(int, columns);
        QFETCH(QList<int>, widths);
        QStandardItemModel model(1, columns);
        QTableView view;
        view.setObjectName(QStringLiteral("tableViewStaff"));
        view.setModel(&model);
        // Widths can be set only once the model has given the header its columns.
        for (int column = 0; column < widths.size(); ++column)
            view.setColumnWidth(column, widths.at(column));
        WindowSettings(QStringLiteral("StaffDlg")).saveColumnWidths(&view);

        QCOMPARE(QSettings().value(QStringLiteral("StaffDlg/tableViewStaff")).toByteArray(),
                 widthBytes(widths));
    }

    void storedWidthsApplyToTheColumnsThatExist_data()
    {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<int>>("expected");
        // Designed width of every column is 100.
        QTest::newRow("five stored, four columns") << QList<int>{60, 70, 80, 90, 95} << 4
                                                   << QList<int>{60, 70, 80, 90};
        // Columns 3 and 4 have no stored width and must keep their 100.
        QTest::newRow("three stored, five columns") << QList<int>{60, 70, 80} << 5
                                                    << QList<int>{60, 70, 80, 100, 100};
        QTest::newRow("empty list") << QList<int>{} << 2 << QList<int>{100, 100};
    }

    void storedWidthsApplyToTheColumnsThatExist()
    {
        QFETCH(QList<int>, stored);
        QFETCH(int, columns);
        QFETCH(QList<int>, expected);
        // Bypasses saveColumnWidths, so the restore is tested against the byte layout alone.
        QSettings().setValue(QStringLiteral("VenueDlg/tableViewNotes"), widthBytes(stored));

        QStandardItemModel model(1, columns);
        QTableView view;
        view.setObjectName(QStringLiteral("tableViewNotes"));
        view.setModel(&model);
        for (int column = 0; column < columns; ++column)
            view.setColumnWidth(column, 100);
        WindowSettings(QStringLiteral("VenueDlg")).restoreColumnWidths(&view);
        QCOMPARE(columnWidths(view), expected);
    }

    void twoViewsKeepSeparateWidthsAndTreesRoundTrip()
    {
        QStandardItemModel model(1, 3);
        QTableView table;
        table.setObjectName(QStringLiteral("tableViewOne"));
        table.setModel(&model);
        QTreeView tree;
        tree.setObjectName(QStringLiteral("treeViewTwo"));
        tree.setModel(&model);
        table.setColumnWidth(0, 71);
        table.setColumnWidth(2, 73);
        tree.setColumnWidth(0, 81);
        tree.setColumnWidth(1, 82);
        {
            // Both views save under one window name, so only their object names keep the two
            // values apart.
            WindowSettings settings(QStringLiteral("ConsoleDlg"));
            settings.saveColumnWidths(&table);
            settings.saveColumnWidths(&tree);
        }

        // New views with the same object names find the same keys, but start without the widths
        // set on the first pair.
        QTableView otherTable;
        otherTable.setObjectName(QStringLiteral("tableViewOne"));
        otherTable.setModel(&model);
        QTreeView otherTree;
        otherTree.setObjectName(QStringLiteral("treeViewTwo"));
        otherTree.setModel(&model);
        WindowSettings settings(QStringLiteral("ConsoleDlg"));
        settings.restoreColumnWidths(&otherTable);
        settings.restoreColumnWidths(&otherTree);
        QCOMPARE(otherTable.columnWidth(0), 71);
        QCOMPARE(otherTable.columnWidth(2), 73);
        // The tree's last column is not checked, as a tree view stretches it by default.
        QCOMPARE(otherTree.columnWidth(0), 81);
        QCOMPARE(otherTree.columnWidth(1), 82);
    }
};

TARN_TEST_MAIN(TestWindowSettings)
#include "tst_windowsettings.moc"
