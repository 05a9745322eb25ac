#include "StandardItemTableViewDlg.h"
#include "ui_StandardItemTableViewDlg.h"

#include "AutoToolTipDelegate.h"
#include "HeaderToolTips.h"
#include "ReportPdfOutput.h"
#include "StaffReportPrinter.h"
#include "TARNHtmlReportFormatter.h"
#include "WindowSettings.h"

#include <QStandardItemModel>

StandardItemTableViewDlg::StandardItemTableViewDlg(const QString &caption1,
                                                   const QString &caption2,
                                                   QStandardItemModel *model,
                                                   const QList<int> &columnWidths,
                                                   const QString &title, QWidget *parent)
    : QDialog(parent), ui(new Ui::StandardItemTableViewDlg), model(model), title(title)
{
    ui->setupUi(this);
    setWindowTitle(title);
    ui->labelCaption1->setText(caption1);
    ui->labelCaption2->setText(caption2);
    ui->labelCaption2->setVisible(!caption2.isEmpty());

    proxy.setDynamicSortFilter(true);
    proxy.setSourceModel(model);
    ui->tableViewData->setModel(&proxy);
    // The logs' texts come from the venues as written: a cell too narrow for its text shows the
    // whole text, escaped, as its tool tip.
    ui->tableViewData->setItemDelegate(new Kalvex::AutoToolTipDelegate(ui->tableViewData, true));
    // The caller's widths may be narrower than a column's name: it reads as a tool tip.
    Kalvex::HeaderToolTips::install(ui->tableViewData->horizontalHeader());
    for (int column = 0; column < columnWidths.size(); ++column)
        ui->tableViewData->setColumnWidth(column, columnWidths.at(column));
}

StandardItemTableViewDlg::~StandardItemTableViewDlg()
{
    // The view goes with the form; detach it first so it never reads a proxy being torn down.
    ui->tableViewData->setModel(nullptr);
    delete ui;
}

void StandardItemTableViewDlg::restoreLayout(Kalvex::WindowSettings &settings)
{
    settings.restoreWindowGeometry(this);
    settings.restoreColumnWidths(ui->tableViewData);
}

void StandardItemTableViewDlg::saveLayout(Kalvex::WindowSettings &settings)
{
    settings.saveWindowGeometry(this);
    settings.saveColumnWidths(ui->tableViewData);
}

void StandardItemTableViewDlg::on_pushButtonPrintReport_clicked()
{
    emit showBusyScreen(true);
    // isVisibleTo: the dialog itself may not be shown (yet), but a hidden caption is hidden.
    const QString caption1 =
        ui->labelCaption1->isVisibleTo(this) ? ui->labelCaption1->text() : QString();
    const QString caption2 =
        ui->labelCaption2->isVisibleTo(this) ? ui->labelCaption2->text() : QString();
    QString compactTitle = title;
    compactTitle.remove(QLatin1Char(' '));
    const QString path =
        Kalvex::ReportPdfOutput::temporaryPath(QStringLiteral("Staff%1Report").arg(compactTitle));
    {
        TARNHtmlReportFormatter formatter(QPrinter::Portrait);
        StaffReportPrinter printer(&formatter);
        Kalvex::ReportPdfOutput::printAndOpen(path, [&](const std::string &file) {
            printer.printStaffReport(&proxy, caption1, caption2, title, file);
        });
    }
    emit showBusyScreen(false);
}
