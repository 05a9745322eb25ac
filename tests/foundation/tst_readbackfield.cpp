#include "ReadBackField.h"
#include "TestEnvironment.h"
#include "UserDuringWork.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QtCrypto>
#include <QtTest>

using Kalvex::ReadBackField;

// A stored value shown in a group box of radio buttons: a stored choice that none of them names
// is shown as a choice of its own and marked, and given back exactly until the user chooses.
class TestReadBackField : public QObject
{
    Q_OBJECT

private slots:
    void radioChoices_data();
    void radioChoices();
};

namespace {

// A Yes/No group as the forms make it: two buttons in an exclusive group.
struct YesNoBox
{
    YesNoBox()
    {
        auto *layout = new QHBoxLayout(&box);
        auto *group = new QButtonGroup(&box);
        for (const char *text : {"Yes", "No"}) {
            auto *button = new QRadioButton(QLatin1String(text), &box);
            group->addButton(button);
            layout->addWidget(button);
        }
    }
    QRadioButton *button(const QString &text) const
    {
        for (QRadioButton *button : box.findChildren<QRadioButton *>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    QStringList chosen() const
    {
        QStringList texts;
        for (QRadioButton *button : box.findChildren<QRadioButton *>())
            if (button->isChecked())
                texts << button->text();
        return texts;
    }
    QGroupBox box;
};

} // namespace

void TestReadBackField::radioChoices_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("mark"); // a part of the mark's note; empty: unmarked
    QTest::newRow("a choice") << QVariant(QStringLiteral("No")) << QStringList{"Yes", "No"} << QStringList{"No"} << "";
    QTest::newRow("a choice in other letters")
        << QVariant(QStringLiteral("yes")) << QStringList{"Yes", "No", "yes"} << QStringList{"yes"} << "Stored as \"yes\"";
    QTest::newRow("no value") << QVariant() << QStringList{"Yes", "No"} << QStringList() << "No value is stored here";
}

void TestReadBackField::radioChoices()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, chosen);
    QFETCH(QString, mark);
    YesNoBox yesNo;
    yesNo.box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&yesNo.box));
    yesNo.box.findChildren<QRadioButton *>().first()->setChecked(true);
    ReadBackField field(&yesNo.box, stored);
    QStringList shownButtons;
    for (QRadioButton *button : yesNo.box.findChildren<QRadioButton *>()) {
        shownButtons << button->text();
        QVERIFY2(button->isVisible(), qPrintable(button->text()));
    }
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(yesNo.chosen(), chosen);
    QCOMPARE(field.isMarked(), !mark.isEmpty());
    QVERIFY2(field.markNote().contains(mark), qPrintable(field.markNote()));
    QCOMPARE(yesNo.box.property(ReadBackField::MarkProperty).toString(), field.markNote());
    QCOMPARE(field.value(), stored);
    QVERIFY(!field.isChanged());

    // The user's choice is the value from then on, and the mark goes.
    UserDuringWork::click(yesNo.button(QStringLiteral("Yes")));
    QCOMPARE(yesNo.chosen(), QStringList{"Yes"});
    QVERIFY(field.isChanged());
    QVERIFY(!field.isMarked());
    QCOMPARE(field.value(), QVariant(QStringLiteral("Yes")));
    // Choosing the stored choice again gives back the value as stored.
    if (QRadioButton *storedChoice = yesNo.button(stored.toString()); storedChoice && buttons.size() > 2) {
        UserDuringWork::click(storedChoice);
        QCOMPARE(field.value(), stored);
    }
}

TARN_TEST_MAIN(TestReadBackField)
#include "tst_readbackfield.moc"
