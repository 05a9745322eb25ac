#include "DailySalesDlg.h"
#include "ui_DailySalesDlg.h"

#include "AutoToolTipDelegate.h"
#include "ClockHelpers.h"
#include "ColumnSetUp.h"
#include "CsvWriter.h"
#include "CustomFormatDelegate.h"
#include "DailySalesReportPrinter.h"
#include "Database.h"
#include "HeaderToolTips.h"
#include "JsonStandardItemModel.h"
#include "RankedSortFilterProxyModel.h"
#include "ReadFailure.h"
#include "ReplyReader.h"
#include "ReadFailureGathering.h"
#include "ReportPdfOutput.h"
#include "SalesReportCsv.h"
#include "SalesReportPeriod.h"
#include "TARNHtmlReportFormatter.h"
#include "TARNServer.h"
#include "ViewRowsShown.h"
#include "WallClock.h"
#include "WindowSettings.h"

#include <QDebug>
#include <QJsonObject>
#include <QHeaderView>
#include <QSqlQuery>
#include <QUrlQuery>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
const int StaffRequestTimeoutMs = 20000;
// The form in which the service sends a staff member's date of birth and sign-on time.
const QString StaffDateTimeForm = QStringLiteral("yyyy-MM-ddThh:mm:ss");

void setLabelColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::All, QPalette::WindowText, colour);
    label->setPalette(palette);
}
} // namespace

DailySalesDlg::DailySalesDlg(Database *database, const QDate &startDate, const QDate &endDate,
                             Kalvex::SendgridInterface *emailSender, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DailySalesDlg)
    , database(database)
    , rankedProxy(new RankedSortFilterProxyModel(this))
    , setupStaffModel(new Kalvex::JsonStandardItemModel)
    , floorStaffModel(new Kalvex::JsonStandardItemModel)
    , receptionStaffModel(new Kalvex::JsonStandardItemModel)
    , dutyManagerModel(new Kalvex::JsonStandardItemModel)
    , emailSender(emailSender)
    , integerDelegate(new Kalvex::CustomFormatDelegate(Kalvex::CustomFormatDelegate::Integer, nullptr))
    , currencyDelegate(new Kalvex::CustomFormatDelegate(Kalvex::CustomFormatDelegate::Currency, nullptr))
{
    ui->setupUi(this);
    for (Kalvex::JsonStandardItemModel *model :
         {setupStaffModel, floorStaffModel, receptionStaffModel, dutyManagerModel}) {
        model->setParent(this);
    }

    salesToolTipDelegate = new Kalvex::AutoToolTipDelegate(ui->tableViewDailySales, true);
    totalsToolTipDelegate = new Kalvex::AutoToolTipDelegate(ui->tableViewTotals, true);

    ui->tableViewDailySales->setItemDelegate(salesToolTipDelegate);
    for (int column : {2, 3, 4, 7})
        ui->tableViewDailySales->setItemDelegateForColumn(column, integerDelegate);
    for (int column : {5, 6})
        ui->tableViewDailySales->setItemDelegateForColumn(column, currencyDelegate);
    rankedProxy->setSourceModel(&salesModel);
    rankedProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    rankedProxy->setFilterKeyColumn(-1);
    ui->tableViewDailySales->setModel(rankedProxy);
    ui->tableViewDailySales->setSortingEnabled(true);

    ui->tableViewTotals->setItemDelegate(totalsToolTipDelegate);
    for (int column : {1, 2, 5})
        ui->tableViewTotals->setItemDelegateForColumn(column, integerDelegate);
    for (int column : {3, 4})
        ui->tableViewTotals->setItemDelegateForColumn(column, currencyDelegate);
    ui->tableViewTotals->setModel(&totalsModel);

    for (Kalvex::JsonStandardItemModel *model :
         {setupStaffModel, floorStaffModel, receptionStaffModel, dutyManagerModel}) {
        model->formatters.insert(1, &DailySalesDlg::formatStaffDates);
        model->formatters.insert(2, &DailySalesDlg::formatStaffDates);
    }
    ui->tableViewSetupStaff->setModel(setupStaffModel);
    ui->tableViewFloorStaff->setModel(floorStaffModel);
    ui->tableViewReceptionStaff->setModel(receptionStaffModel);
    ui->tableViewDutyManager->setModel(dutyManagerModel);
    for (QTableView *view : {ui->tableViewSetupStaff, ui->tableViewFloorStaff,
                             ui->tableViewReceptionStaff, ui->tableViewDutyManager}) {
        // The staff lists are small: a name or a time they cut comes whole as a tool tip.
        view->setItemDelegate(new Kalvex::AutoToolTipDelegate(view, true));
    }
    for (QTableView *view : {ui->tableViewDailySales, ui->tableViewTotals, ui->tableViewSetupStaff,
                             ui->tableViewFloorStaff, ui->tableViewReceptionStaff,
                             ui->tableViewDutyManager}) {
        // The columns keep their set widths; a column name they cut comes whole as a tool tip.
        Kalvex::HeaderToolTips::install(view->horizontalHeader());
        // However small the screen, every table shows several rows.
        Kalvex::ViewRowsShown::ensure(view, Kalvex::ViewRowsShown::Several);
    }

    // The sales and the staff are read when the dialog is initialised: no report before.
    for (QWidget *view : salesTables())
        TARNCommon::markNotReadYet(view, tr("The sales"));
    for (QWidget *view : staffLists())
        TARNCommon::markNotReadYet(view, tr("The staff signed on"));

    staffKeys << QStringLiteral("staffName") << QStringLiteral("dob")
              << QStringLiteral("signonDateTimeSystem");
    staffHeaders << tr("Name") << tr("Date of Birth") << tr("Date/Time Signed On");

    connect(ui->calendarWidgetFrom, &QCalendarWidget::clicked, this, &DailySalesDlg::updateDailySales);
    connect(ui->calendarWidgetTo, &QCalendarWidget::clicked, this, &DailySalesDlg::updateDailySales);
    ui->calendarWidgetFrom->setSelectedDate(startDate);
    ui->calendarWidgetTo->setSelectedDate(endDate);
    ui->calendarWidgetFrom->setMaximumDate(localNow().date());
    ui->calendarWidgetTo->setMaximumDate(localNow().date());
}

DailySalesDlg::~DailySalesDlg()
{
    saveWindowState();
    // The delegates have no parent (the two format delegates serve several views).
    integerDelegate->deleteLater();
    integerDelegate = nullptr;
    currencyDelegate->deleteLater();
    currencyDelegate = nullptr;
    salesToolTipDelegate->deleteLater();
    salesToolTipDelegate = nullptr;
    totalsToolTipDelegate->deleteLater();
    totalsToolTipDelegate = nullptr;
    delete ui;
}

void DailySalesDlg::setGlobalMode(bool globalMode)
{
    this->globalMode = globalMode;
    // The staff sign-ins are read for one venue: in a summary of several venues they would
    // stand for all of them while they are one venue's (the current one, or none). Such a
    // summary shows and prints no staff; a venue's own daily sales (its row's menu) lists them.
    for (QWidget *staffWidget : staffLists() + staffLabels() + QList<QWidget *>{ui->label_3})
        staffWidget->setVisible(!globalMode);
    ui->tableViewDailySales->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->tableViewDailySales, &QWidget::customContextMenuRequested, this,
            &DailySalesDlg::tableContextMenu, Qt::UniqueConnection);
}

void DailySalesDlg::setVenueWhereClause(const QString &venueWhereClause)
{
    this->venueWhereClause = venueWhereClause;
}

void DailySalesDlg::initialise(bool fullView, const QString &caption)
{
    this->fullView = fullView;
    this->caption = caption;
    if (fullView) {
        ui->tableViewDailySales->verticalHeader()->setVisible(true);
        setWindowTitle(QStringLiteral("%1 - %2").arg(windowTitle(), caption));
    } else {
        ui->frameFilter->hide();
    }
    updateDailySales();

    Kalvex::WindowSettings settings(windowSettingsGroup());
    settings.restoreWindowGeometry(this);
    // The sales tables have their columns from the first read that works, this one or a later.
    Kalvex::setUpColumnsWhenRead(ui->tableViewDailySales, [this] { setUpSalesColumns(); });
    Kalvex::setUpColumnsWhenRead(ui->tableViewTotals, [this] { setUpTotalsColumns(); });
    for (QTableView *view : {ui->tableViewSetupStaff, ui->tableViewFloorStaff,
                             ui->tableViewReceptionStaff, ui->tableViewDutyManager}) {
        settings.restoreColumnWidths(view);
    }
}

void DailySalesDlg::setUpSalesColumns()
{
    QTableView *sales = ui->tableViewDailySales;
    sales->setColumnHidden(0, true);
    sales->setColumnHidden(9, true);
    if (!fullView) {
        for (int column : {3, 6, 8})
            sales->setColumnHidden(column, true);
    }
    sales->setColumnWidth(1, 300);
    for (int column : {2, 3, 4})
        sales->setColumnWidth(column, 150);
    sales->setColumnWidth(5, 100);
    sales->setColumnWidth(6, 120);
    Kalvex::WindowSettings(windowSettingsGroup()).restoreColumnWidths(sales);
}

void DailySalesDlg::setUpTotalsColumns()
{
    QTableView *totals = ui->tableViewTotals;
    if (!fullView)
        totals->setColumnHidden(4, true);
    const int widths[] = {300, 150, 150, 100, 120};
    for (int column = 0; column < 5; ++column)
        totals->setColumnWidth(column, widths[column]);
    Kalvex::WindowSettings(windowSettingsGroup()).restoreColumnWidths(totals);
}

QString DailySalesDlg::windowSettingsGroup() const
{
    return QStringLiteral("DailySalesDlg %1")
        .arg(globalMode ? QStringLiteral("global") : QStringLiteral("stadium drilldown"));
}

void DailySalesDlg::saveWindowState()
{
    Kalvex::WindowSettings settings(windowSettingsGroup());
    settings.saveWindowGeometry(this);
    for (QTableView *view : {ui->tableViewDailySales, ui->tableViewTotals, ui->tableViewSetupStaff,
                             ui->tableViewFloorStaff, ui->tableViewReceptionStaff,
                             ui->tableViewDutyManager}) {
        settings.saveColumnWidths(view);
    }
}

QVariant DailySalesDlg::formatStaffDates(const QVariant &value, const QModelIndex &index,
                                         int role, bool *handled)
{
    if (role != Qt::DisplayRole) {
        *handled = false;
        return value;
    }
    *handled = true;
    QString format;
    if (index.column() == 1)
        format = QStringLiteral("dd/MM/yyyy");
    else if (index.column() == 2)
        format = QStringLiteral("dd/MM/yyyy hh:mm");
    else
        return value;
    // The lists hold only times that were read in this form (see loadStaff); each is shown as
    // the venue's clock gave it, a time this computer's clock skips included.
    return Kalvex::WallClock::parsed(value.toString(), StaffDateTimeForm, Kalvex::WallClock::Utc).toString(format);
}

void DailySalesDlg::updateDailySales()
{
    // The sales and the staff may both fail: one box tells both.
    TARNCommon::ReadFailureGathering failures(this);
    emit showBusyScreen(true);
    periodStart = SalesReportPeriod::start(ui->calendarWidgetFrom->selectedDate());
    periodEnd = SalesReportPeriod::end(ui->calendarWidgetTo->selectedDate());

    QSqlQuery dataQuery(database->database);
    QSqlQuery totalsQuery(database->database);
    const QString readError =
        database->getDailySalesQuery(toUtcDateTime(periodStart), toUtcDateTime(periodEnd), true, true,
                                     globalMode, venueWhereClause, fullView, dataQuery, totalsQuery);
    // Empty tables of a failed query are no period without sales. A failed query has no
    // columns either: the tables keep theirs, and with them the columns they hide.
    const QList<QWidget *> salesViews = salesTables();
    if (readError.isEmpty()) {
        salesModel.setQuery(dataQuery);
        totalsModel.setQuery(totalsQuery);
        for (QWidget *view : salesViews)
            TARNCommon::clearNotReadMark(view);
    } else {
        TARNCommon::showReadFailure(this, tr("Error"), tr("The sales"), readError,
                                    salesViews);
    }

    if (!globalMode)
        loadStaff();
    emit showBusyScreen(false);
}

void DailySalesDlg::loadStaff()
{
    const QList<Kalvex::JsonStandardItemModel *> models = {setupStaffModel, floorStaffModel,
                                                           receptionStaffModel, dutyManagerModel};
    for (Kalvex::JsonStandardItemModel *model : models)
        model->clear();

    QString errorText;
    const QByteArray reply = TARNServer::instance()->getCall(
        QStringLiteral("Staff"),
        Kalvex::UrlMaker("getStadiumStaffDetails")
            .segment(database->venueId)
            .query(QStringLiteral("fromDateAsYYYYMMDD"), periodStart.toString(QStringLiteral("yyyyMMdd")))
            .query(QStringLiteral("toDateAsYYYYMMDD"), periodEnd.toString(QStringLiteral("yyyyMMdd"))),
        &errorText, StaffRequestTimeoutMs);

    const QList<QLabel *> countLabels = staffCountLabels();
    const QList<QWidget *> staffViews = staffLists();
    QString errorMessage = Kalvex::APICall::getListErrorMessage(reply, errorText);
    std::vector<std::pair<int, Kalvex::ReplyValue>> staffLists;
    // Staff types that the window does not show; the server may name one of its own in a way
    // the window does not know.
    QStringList otherTypes;
    // Each staff type's name and list as the server sends them: a list told as an object, or
    // a reply without its list of types, is not read, never a day with nobody signed on.
    const QStringList types = {QStringLiteral("Setup Staff"), QStringLiteral("Floor Staff"),
                               QStringLiteral("Reception Staff"), QStringLiteral("Duty Manager")};
    if (errorMessage.isEmpty()) {
        const Kalvex::ReplyReader reader(reply);
        for (const Kalvex::ReplyValue &entry : reader.resource().list()) {
            const Kalvex::ReplyValue typeName = entry[QStringLiteral("staffType")];
            const int type = types.indexOf(typeName.text());
            const Kalvex::ReplyValue staff = entry[QStringLiteral("staff")];
            const QVector<Kalvex::ReplyValue> signOns = staff.list();
            if (type < 0) {
                // A type the window does not show, named with the staff sent for it.
                otherTypes << QStringLiteral("\"%1\" (%2)").arg(typeName.text()).arg(signOns.size());
                continue;
            }
            // Each type has one list and one count: a type listed twice is no list of its own.
            const bool listedBefore = std::any_of(staffLists.cbegin(), staffLists.cend(),
                                                  [type](const auto &listed) { return listed.first == type; });
            if (listedBefore)
                typeName.failAsRepeatedKey();
            // The lists show each sign-on as it came, so each is first read in the service's
            // form: a name or a time of another form is not read, never an empty cell.
            // A sign-on's time is the venue's console clock and a date of birth a day: both are
            // only shown as sent, so their fields are read on a fixed clock (UTC), which skips
            // no hour.
            for (const Kalvex::ReplyValue &signOn : signOns) {
                signOn[QStringLiteral("staffName")].text();
                signOn[QStringLiteral("dob")].dateTime(StaffDateTimeForm, Kalvex::WallClock::Utc);
                signOn[QStringLiteral("signonDateTimeSystem")].dateTime(StaffDateTimeForm, Kalvex::WallClock::Utc);
            }
            if (!reader.failed())
                staffLists.emplace_back(type, staff);
        }
        for (const auto &staffList : staffLists) {
            if (reader.failed() || !models.at(staffList.first)->populateFromReply(staffList.second, staffKeys, {}))
                break;
        }
        if (reader.failed()) {
            errorMessage = reader.failure();
            for (Kalvex::JsonStandardItemModel *model : models)
                model->clear();
        }
    }
    for (QLabel *label : countLabels)
        label->setToolTip(QString());
    if (!errorMessage.isEmpty()) {
        qDebug() << "Error getting Staff Details" << errorMessage << errorText;
        // The lists say that they were not read, and their counts say "Not read".
        QList<QWidget *> views = staffViews;
        for (QLabel *label : countLabels)
            views << label;
        TARNCommon::showReadFailure(this, tr("Staff Not Read"), tr("The staff signed on"),
                                    errorMessage, views);
    } else {
        for (QWidget *view : staffViews)
            TARNCommon::clearNotReadMark(view);
        for (QLabel *label : countLabels)
            TARNCommon::clearNotReadMark(label);
        const QList<QLabel *> typeLabels = staffTypeLabels();
        // A type that the reply leaves out had nobody sign on: its count is of this read, never
        // one of an earlier read.
        for (int type = 0; type < types.size(); ++type) {
            const bool named = std::any_of(staffLists.cbegin(), staffLists.cend(),
                                           [type](const auto &listed) { return listed.first == type; });
            if (!named && !otherTypes.isEmpty()) {
                // Beside types the window does not know, one it shows that was not named was
                // not sent: it may be among those, under a name the window does not know, so
                // its "(0)" would be no count of nobody signed on.
                const QString what = tr("The %1 signed on").arg(types.at(type));
                TARNCommon::markNotRead(staffViews.at(type), what);
                TARNCommon::markNotRead(countLabels.at(type), what);
                setLabelColour(typeLabels.at(type), Qt::black);
                setLabelColour(countLabels.at(type), Qt::black);
                const QString note = tr("The server sent no list of %1.  It named staff types this window "
                                        "does not show: %2")
                                         .arg(types.at(type), otherTypes.join(QStringLiteral(", ")));
                // Rich text, so that the names the server sent show as they are.
                countLabels.at(type)->setToolTip(QStringLiteral("<p>%1</p>").arg(note.toHtmlEscaped()));
                continue;
            }
            const int count = models.at(type)->rowCount();
            countLabels.at(type)->setText(QStringLiteral("(%1)").arg(count));
            const QColor colour = count == 0 ? Qt::red : Qt::black;
            setLabelColour(typeLabels.at(type), colour);
            setLabelColour(countLabels.at(type), colour);
        }
    }
    for (Kalvex::JsonStandardItemModel *model : models) {
        for (int column = 0; column < staffHeaders.size(); ++column)
            model->setHeaderData(column, Qt::Horizontal, staffHeaders.at(column), Qt::EditRole);
    }
}

void DailySalesDlg::on_lineEditFilter_textChanged(const QString &text)
{
    rankedProxy->setFilterWildcard(text);
}

QList<QWidget *> DailySalesDlg::salesTables() const
{
    return {ui->tableViewDailySales, ui->tableViewTotals};
}

QList<QWidget *> DailySalesDlg::staffLists() const
{
    return {ui->tableViewSetupStaff, ui->tableViewFloorStaff, ui->tableViewReceptionStaff,
            ui->tableViewDutyManager};
}

QList<QLabel *> DailySalesDlg::staffTypeLabels() const
{
    return {ui->labelSetupStaff, ui->labelFloorStaff, ui->labelReceptionStaff,
            ui->labelDutyManager};
}

QList<QLabel *> DailySalesDlg::staffCountLabels() const
{
    return {ui->labelNumSetupStaff, ui->labelNumFloorStaff, ui->labelNumReceptionStaff,
            ui->labelNumDutyManager};
}

QList<QWidget *> DailySalesDlg::staffLabels() const
{
    QList<QWidget *> labels;
    for (QLabel *label : staffTypeLabels() + staffCountLabels())
        labels << label;
    return labels;
}

void DailySalesDlg::on_pushButtonExportAsCSV_clicked()
{
    if (TARNCommon::refuseUnreadReport(this, salesTables()))
        return;
    const QString fileName = SalesReportCsv::askForFile(QStringLiteral("DailySalesReport"));
    if (fileName.isEmpty())
        return;
    emit showBusyScreen(true);
    // Named by the days that were read: the calendars may have moved since without a read.
    const QString headLine = tr("Report for %1 to %2")
                                 .arg(periodStart.date().toString(), periodEnd.date().toString());
    const QStringList lines =
        SalesReportCsv::lines({headLine}, ui->tableViewDailySales, ui->tableViewTotals);
    emit showBusyScreen(false);
    Kalvex::CsvWriter::writeFileAndOpen(fileName, lines);
}

void DailySalesDlg::on_pushButtonPrintReport_clicked()
{
    // A summary of several venues has no staff lists (see setGlobalMode).
    if (TARNCommon::refuseUnreadReport(this, salesTables() + (globalMode ? QList<QWidget *>()
                                                                         : staffLists())))
        return;
    emit showBusyScreen(true);
    TARNHtmlReportFormatter formatter(QPrinter::Portrait);
    DailySalesReportPrinter printer(&formatter);
    const QString pdfPath = Kalvex::ReportPdfOutput::temporaryPath(QStringLiteral("DailySalesReport"));
    const auto staff = [this](Kalvex::JsonStandardItemModel *model) -> QAbstractItemModel * {
        return globalMode ? nullptr : model;
    };
    const bool written = Kalvex::ReportPdfOutput::printToFile(pdfPath, [&](const std::string &file) {
        printer.printDailySalesReport(toUtcDateTime(periodStart), toUtcDateTime(periodEnd), caption,
                                      rankedProxy, &totalsModel, staff(setupStaffModel),
                                      staff(floorStaffModel), staff(receptionStaffModel),
                                      staff(dutyManagerModel), file);
    });
    emit showBusyScreen(false);
    Kalvex::ReportPdfOutput::openOrReport(pdfPath, written);
}
