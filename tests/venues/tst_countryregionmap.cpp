/*
 * Checks the table of countries and their regions that VenueDlg offers: the order of the
 * countries, the order of the regions within two of them, and the total number of entries.
 */
#include "TestEnvironment.h"
#include "VenueDlg.h"

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

class TestCountryRegionMap : public QObject
{
    Q_OBJECT

private slots:
    void groupsInTextOrderRegionsInListedOrder()
    {
        const QMultiMap<QString, QString> map = VenueDlg::getCountryRegionMap();
        QCOMPARE(map.uniqueKeys(),
                 (QStringList{"0 New Stadiums", "Archived", "Australia", "New Zealand", "Test",
                              "Z AU Unallocated", "Z NZ Unallocated"}));
        QStringList newZealand;
        // Among equal keys the iterator starts at the value inserted last, so the order checked
        // here is the reverse of the order of insertion.
        for (auto it = map.constFind(QStringLiteral("New Zealand"));
             it != map.cend() && it.key() == QLatin1String("New Zealand"); ++it)
            newZealand.append(it.value());
        QCOMPARE(newZealand.size(), 21);
        QCOMPARE(newZealand.mid(0, 3), (QStringList{"<Select One>", "Taranaki", "Auckland"}));
        QCOMPARE(newZealand.last(), QStringLiteral("Other"));
        QCOMPARE(map.values(QStringLiteral("Archived")).size(), 2);
        QStringList archived;
        for (auto it = map.constFind(QStringLiteral("Archived"));
             it != map.cend() && it.key() == QLatin1String("Archived"); ++it)
            archived.append(it.value());
        QCOMPARE(archived, (QStringList{"New Zealand", "Australia"}));
        // One term per country in key order, 41 entries in all; Archived gives the 2 and New
        // Zealand the 21.
        QCOMPARE(map.size(), 1 + 2 + 9 + 21 + 1 + 3 + 4);
    }
};

TARN_TEST_MAIN(TestCountryRegionMap)
#include "tst_countryregionmap.moc"
