#pragma once

#include <QColor>
#include <QDateTime>
#include <QDialog>

#include <memory>

class QStandardItemModel;

namespace Ui {
class RevenueComparisonDateColourSelectorDlg;
}

// Lets the user choose one revenue comparison series: a custom range of days, a calendar or
// financial year or a quarter, and its colour.
class RevenueComparisonDateColourSelectorDlg : public QDialog
{
    Q_OBJECT

public:
    RevenueComparisonDateColourSelectorDlg(const QColor &colour, int firstYear, QWidget *parent);
    ~RevenueComparisonDateColourSelectorDlg() override;

    // Shows the year page with the given range kind (0 calendar year, 1 financial year,
    // 2 to 5 the quarters) checked; another number only shows the year page.
    void selectRange(int rangeKind);
    // The years could not be read: the year list offers none and says so.
    void markYearsNotRead(const QString &what);
    QDateTime fromDateTime() const;
    QDateTime toDateTime() const;
    int rangeType() const;

    QColor colour;
    bool saveAndAddAnother = false;

public slots:
    // Takes the chosen series; a year page whose years were not read keeps the dialog open.
    void accept() override;

private slots:
    void on_toolButtonColour_clicked();
    void on_pushButtonSaveAndAddAnother_clicked();
    void on_pushButtonSaveAndPlot_clicked();
    void on_pushButton4Weeks_clicked();
    void on_pushButton12Months_clicked();

private:
    void showColour();
    int selectedYear() const;

    std::unique_ptr<Ui::RevenueComparisonDateColourSelectorDlg> ui;
    QStandardItemModel *yearsModel;
};
