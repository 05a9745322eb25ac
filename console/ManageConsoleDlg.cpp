#include "ManageConsoleDlg.h"

#include "ApiListLoad.h"
#include "AutoToolTipDelegate.h"
#include "BusyScreen.h"
#include "EquipmentReportPrinter.h"
#include "HeaderToolTips.h"
#include "ReadFailure.h"
#include "ReadFailureGathering.h"
#include "ReportPdfOutput.h"
#include "TARNHtmlReportFormatter.h"
#include "VenueEquipmentReportPrinter.h"
#include "ViewRowsShown.h"
#include "VisibleVenues.h"
#include "WindowSettings.h"

#include <QProgressDialog>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

namespace {

const char *const SettingsGroup = "ManageConsoleDlg";
const int EquipmentTimeoutMs = 5000;
// Rows every list of the pages shows at least.
const int FewestRowsShown = 3;

// Prints a report into the temporary folder under "<name>_<yyyyMMddhhmm>.pdf" and opens it
// once it was written.
template <typename Printer>
void printAndOpen(QAbstractItemModel *model, const QString &reportName, QWidget *parent)
{
    TARNHtmlReportFormatter formatter(QPrinter::Portrait);
    Printer printer(model, &formatter);
    Kalvex::ReportPdfOutput::printAndOpen(
        Kalvex::ReportPdfOutput::temporaryPath(reportName),
        [&printer](const std::string &path) { printer.printReport(path); }, parent);
}

} // namespace

ManageConsoleDlg::ManageConsoleDlg(QMap<int, VenueRecord> venues, QString country, QWidget *parent)
    : QDialog(parent)
    , consoleDb(QString::fromLatin1(TARNConsoleDB_Public::MySQLServer))
    , venues(std::move(venues))
    , visibleVenues(this->venues)
    , country(std::move(country))
{
    ui.setupUi(this);
    removeOldAnnualInspectionDocuments();

    setUpProxy(&equipmentProxy, &equipmentModel, 1, -1, Qt::CaseInsensitive);
    setUpProxy(&inventoryTypeProxy, &inventoryModel, 0, InventoryDataModel::EquipmentTypeColumn,
               Qt::CaseSensitive);
    // Named, as the widgets are: what the inventory's type boxes keep can be asked of the list.
    inventoryTypeProxy.setObjectName(QStringLiteral("inventoryTypeProxy"));
    setUpProxy(&inventoryTextProxy, &inventoryTypeProxy, -1, -1, Qt::CaseInsensitive);
    setUpProxy(&inventoryVenueProxy, &inventoryTextProxy, -1, InventoryDataModel::StadiumColumn,
               Qt::CaseSensitive);
    setUpProxy(&questionEquipmentProxy, &questionEquipmentModel, 1, -1, Qt::CaseInsensitive);
    setUpProxy(&questionProxy, &questionModel, 1, -1, Qt::CaseInsensitive);
    setUpProxy(&trainingCurrentProxy, &trainingDocumentModel, 1, -1, Qt::CaseInsensitive);
    setUpProxy(&trainingTextProxy, &trainingCurrentProxy, 1, -1, Qt::CaseInsensitive);
    setUpProxy(&adminUserProxy, &adminUserModel, 1, -1, Qt::CaseInsensitive);

    connect(ui.widgetSelectVenueWidget, qOverload<const QString &>(&SelectVenueWidget::venueSelected),
            this, &ManageConsoleDlg::selectedVenueChanged);

    ui.treeView_inventory_Equipment->setModel(&equipmentProxy);
    ui.treeView_inventory_Inventory->setModel(&inventoryVenueProxy);
    ui.treeView_questions_Equipment->setModel(&questionEquipmentProxy);
    ui.treeView_questions_questions->setModel(&questionProxy);
    ui.treeView_training_TrainingDocuments->setModel(&trainingTextProxy);
    ui.treeView_admin_AdminUsers->setModel(&adminUserProxy);
    for (QTreeView *tree : rememberedTrees()) {
        // The pages scroll rather than squeeze a list; a cut cell or column name shows whole as
        // a tool tip.
        Kalvex::ViewRowsShown::ensure(tree, FewestRowsShown,
                                   Kalvex::ViewRowsShown::ScrollBarRoom::WhenColumnsOutgrow);
        tree->setItemDelegate(new Kalvex::AutoToolTipDelegate(tree, true));
        Kalvex::HeaderToolTips::install(tree->header());
    }

    ui.widgetSelectVenueWidget->setVenues(&this->venues);

    // The lists that could not be read are told in one box, once the dialog has read them all.
    TARNCommon::ReadFailureGathering failures(this);
    // Without the equipment the dialog stays unloaded, and its opener does not show it.
    if (!populateEquipmentAndInventory())
        return;
    populateQuestions();
    populateTrainingDocuments();
    populateAdminUsers();
    ui.radioButtonTrainingDocumentsCurrent->click();
    loaded = true;
}

ManageConsoleDlg::~ManageConsoleDlg()
{
    // Runs while the models, proxies and trees still exist: the save reloads the questions.
    if (questionMappingChanged)
        promptAndSaveEquipmentQuestionMapping();
    Kalvex::WindowSettings settings(QString::fromLatin1(SettingsGroup));
    settings.saveWindowGeometry(this);
    for (QTreeView *tree : rememberedTrees())
        settings.saveColumnWidths(tree);
}

void ManageConsoleDlg::setVisibleVenues(const QMap<int, VenueRecord> &visible)
{
    visibleVenues = VisibleVenues(visible);
}

void ManageConsoleDlg::setUpProxy(Kalvex::SortFilterProxyModel *proxy, QAbstractItemModel *source,
                                  int sortColumn, int filterKeyColumn,
                                  Qt::CaseSensitivity caseSensitivity)
{
    if (sortColumn >= 0)
        proxy->sort(sortColumn, Qt::AscendingOrder);
    proxy->setFilterKeyColumn(filterKeyColumn);
    proxy->setSourceModel(source);
    proxy->setFilterCaseSensitivity(caseSensitivity);
}

void ManageConsoleDlg::removeOldAnnualInspectionDocuments()
{
    // Annual inspection documents opened from the inventory's menus are left in the temporary
    // folder while the viewer shows them; the next opening of this dialog clears them away.
    QDir temp(QDir::tempPath());
    const QStringList leftOver =
        temp.entryList({QStringLiteral("annualInspectionDoc_??????*.*")}, QDir::Files, QDir::NoSort);
    for (const QString &name : leftOver)
        QFile::remove(temp.filePath(name));
}

QList<QTreeView *> ManageConsoleDlg::rememberedTrees() const
{
    return {ui.treeView_inventory_Inventory, ui.treeView_inventory_Equipment,
            ui.treeView_questions_Equipment, ui.treeView_questions_questions,
            ui.treeView_training_TrainingDocuments, ui.treeView_admin_AdminUsers};
}

void ManageConsoleDlg::reloadAfterChange()
{
    static_cast<void>(populateEquipmentAndInventory());
}

bool ManageConsoleDlg::populateEquipmentAndInventory()
{
    TARNCommon::showBusyScreenText(true, tr("Populating Equipment"));
    QCoreApplication::processEvents();
    questionEquipmentModel.clear();
    ui.treeView_inventory_Equipment->setUpdatesEnabled(false);
    ui.treeView_inventory_Inventory->setUpdatesEnabled(false);

    const QList<QTreeView *> trees = {ui.treeView_inventory_Equipment, ui.treeView_inventory_Inventory,
                                      ui.treeView_questions_Equipment};
    const auto failed = [this, &trees]() {
        // The box that said why has been shown; no list keeps rows of an earlier load.
        for (QTreeView *tree : trees)
            TARNCommon::markNotRead(tree, tr("The equipment and inventory"));
        TARNCommon::showBusyScreenText(false);
        ui.treeView_inventory_Equipment->setUpdatesEnabled(true);
        ui.treeView_inventory_Inventory->setUpdatesEnabled(true);
        return false;
    };

    TARNCommon::ApiListRequest request;
    request.resource = QStringLiteral("Equipment");
    request.call = Kalvex::UrlMaker("allEquipment").query(QStringLiteral("includeNumSuppDocs"), QStringLiteral("true"));
    request.timeoutMs = EquipmentTimeoutMs;
    request.debugTitle = QStringLiteral("Error getting Equipment");
    request.what = tr("The equipment and inventory");
    request.failureText = tr("Sorry - I couldn't get Equipment Information.  Please try again.\n\n%1");
    request.views = {trees.begin(), trees.end()};
    const TARNCommon::ApiListReply reply = TARNCommon::fetchApiList(request);
    if (!reply.ok)
        return failed();

    // Each kind's code is what the lists select and send on: a kind without it is not read.
    const QString typeKey = QStringLiteral("equipmentType");
    const QString codeKey = QStringLiteral("equipmentCode");
    const Kalvex::ReplyValue equipment = reply.list();
    const bool filled =
        TARNCommon::fillListModel(&questionEquipmentModel, equipment, {codeKey, QStringLiteral("equipmentName")},
                                  {tr("Code"), tr("Name")}, {}, {{codeKey, Kalvex::JsonStandardItemModel::Required::Shown}})
        && TARNCommon::fillListModel(&equipmentModel, equipment,
                                     {codeKey, QStringLiteral("equipmentName"), QStringLiteral("numSuppDocs"),
                                      QStringLiteral("numTrainingDocs")},
                                     {tr("Code"), tr("Name"), tr("Num Supp Docs"), tr("Num Training Docs")},
                                     {{typeKey, QStringLiteral("Blower"), Kalvex::JsonStandardItemModel::NotEqual},
                                      {typeKey, QStringLiteral("Venue"), Kalvex::JsonStandardItemModel::NotEqual}},
                                     {{codeKey, Kalvex::JsonStandardItemModel::Required::Shown}});
    if (!filled) {
        equipmentModel.clear();
        questionEquipmentModel.clear();
        TARNCommon::tellApiListFailure(request, QString(), equipment.reader().failure());
        return failed();
    }

    TARNCommon::showBusyScreenText(true, tr("Populating Inventory"));
    QCoreApplication::processEvents();
    inventoryModel.clear();
    // The server answers for a whole country (or all): only the items of the dialog's venues,
    // those the administrator may see, and the items held by no venue are listed. The rows
    // name their venue only, so a name counts within the dialog's country. Items held by no
    // venue are listed only where there is a venue to assign them to: a country of which the
    // administrator sees no venue shows nothing of its own.
    const Kalvex::JsonStandardItemModel::Filter shownVenues =
        VisibleVenues(venues).nameFilter(QStringLiteral("stadiumName"), country, !venues.isEmpty());
    if (!inventoryModel.populateData(TARNCommon::busyDialog(), -1, country, {shownVenues}))
        return failed();

    ui.treeView_inventory_Inventory->setColumnHidden(InventoryDataModel::EquipmentTypeColumn, true);
    ui.treeView_inventory_Equipment->setUpdatesEnabled(true);
    ui.treeView_inventory_Inventory->setUpdatesEnabled(true);
    applyInventoryTypeFilter();
    restoreLayout();
    for (QTreeView *tree : trees)
        TARNCommon::clearNotReadMark(tree);
    TARNCommon::showBusyScreenText(false);
    return true;
}

void ManageConsoleDlg::applyInventoryTypeFilter()
{
    const QList<QPair<QCheckBox *, QString>> boxes = {
        {ui.checkBoxViewCastles, QStringLiteral("Castle")},
        {ui.checkBoxViewCastleAddons, QStringLiteral("Castle-Addon")},
        {ui.checkBoxViewBlowers, QStringLiteral("Blower")},
        {ui.checkBoxViewVenues, QStringLiteral("Venue")},
        {ui.checkBoxViewCoolers, QStringLiteral("Cooler")},
        {ui.checkBoxViewComms, QStringLiteral("Comms")},
        {ui.checkBoxViewOther, QStringLiteral("Other")}};
    QStringList ticked;
    for (const auto &box : boxes) {
        if (box.first->isChecked())
            ticked.append(box.second);
    }
    if (ticked.isEmpty()) {
        inventoryTypeProxy.setFilterKeyColumn(-1);
        inventoryTypeProxy.setFilterRegExp(QString());
        return;
    }
    // Anchored at the start only, so a ticked "Castle" also keeps the castles' add-ons.
    inventoryTypeProxy.setFilterKeyColumn(InventoryDataModel::EquipmentTypeColumn);
    inventoryTypeProxy.setFilterRegExp(
        QRegExp(QStringLiteral("^(%1)").arg(ticked.join(QLatin1Char('|'))), Qt::CaseSensitive));
}

void ManageConsoleDlg::restoreLayout()
{
    Kalvex::WindowSettings settings(QString::fromLatin1(SettingsGroup));
    settings.restoreWindowGeometry(this);
    for (QTreeView *tree : rememberedTrees())
        settings.restoreColumnWidths(tree);
}

void ManageConsoleDlg::on_checkBoxViewCastles_clicked()
{
    applyInventoryTypeFilter();
}

void ManageConsoleDlg::on_checkBoxViewCastleAddons_clicked()
{
    applyInventoryTypeFilter();
}

void ManageConsoleDlg::on_checkBoxViewBlowers_clicked()
{
    applyInventoryTypeFilter();
}

void ManageConsoleDlg::on_checkBoxViewVenues_clicked()
{
    applyInventoryTypeFilter();
}

void ManageConsoleDlg::on_checkBoxViewCoolers_clicked()
{
    applyInventoryTypeFilter();
}

void ManageConsoleDlg::on_checkBoxViewComms_clicked()
{
    applyInventoryTypeFilter();
}

void ManageConsoleDlg::on_checkBoxViewOther_clicked()
{
    applyInventoryTypeFilter();
}

void ManageConsoleDlg::on_lineEdit_inventory_EquipmentFilter_textChanged(const QString &text)
{
    equipmentProxy.setFilterWildcard(text);
    ui.treeView_inventory_Equipment->expandAll();
}

void ManageConsoleDlg::on_lineEdit_inventory_InventoryFilter_textChanged(const QString &text)
{
    inventoryTextProxy.setFilterWildcard(text);
    ui.treeView_inventory_Inventory->expandAll();
}

void ManageConsoleDlg::selectedVenueChanged(const QString &)
{
    // The venue list's row reads "name (user id)", the inventory's Stadium column the name
    // alone: the filter takes the name of the venue picked. A country or region row picks no
    // venue and shows every item again.
    int venueId = -1;
    QString venueName;
    ui.widgetSelectVenueWidget->getSelectedVenue(&venueId, &venueName);
    inventoryVenueProxy.setFilterFixedString(venueName);
}

void ManageConsoleDlg::on_treeView_inventory_Equipment_clicked(const QModelIndex &index)
{
    const QString code = index.sibling(index.row(), 0).data(Qt::DisplayRole).toString();
    // A code without a picture gives an empty pixmap, which clears the preview.
    ui.labelImagePreview->setPixmap(
        QPixmap(QStringLiteral(":/equipmentImages/Resources/images/equipment/%1.png").arg(code)));
}

void ManageConsoleDlg::on_pushButtonPrintEquipment_clicked()
{
    if (TARNCommon::refuseUnreadReport(this, {ui.treeView_inventory_Equipment}))
        return;
    printAndOpen<EquipmentReportPrinter>(&equipmentProxy, QStringLiteral("EquipmentReport"), this);
}

void ManageConsoleDlg::on_pushButtonPrintInventoryView_clicked()
{
    if (TARNCommon::refuseUnreadReport(this, {ui.treeView_inventory_Inventory}))
        return;
    printAndOpen<VenueEquipmentReportPrinter>(&inventoryVenueProxy, QStringLiteral("InventoryReport"), this);
}
