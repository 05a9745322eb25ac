#pragma once

#include "JsonStandardItemModel.h"

#include <QString>

class QProgressDialog;

// The inventory items deployed to the venues, one row per serial number: readable dates,
// overdue inspections coloured, and each item's operating hours as its tool tip.
class InventoryDataModel : public Kalvex::JsonStandardItemModel
{
    Q_OBJECT
public:
    enum Column {
        CodeColumn = 0,
        NameColumn = 1,
        SerialNumberColumn = 2,
        StadiumColumn = 3,
        DateDeployedColumn = 4,
        LastInspectedColumn = 5,
        LastAnnualInspectionColumn = 6,
        SuppDocsColumn = 7,
        EquipmentTypeColumn = 8,
        TrainingDocsColumn = 9
    };

    InventoryDataModel();
    ~InventoryDataModel() override;

    // Fetches the inventory (stadiumId -1: every venue; empty country: every country) and
    // fills the model with the items that pass rowFilters; false, told in a box, when the
    // request failed (the model untouched) or its items did not read (the model empty).
    [[nodiscard]] bool populateData(QProgressDialog *busyDialog, int stadiumId, QString country,
                      const QList<Filter> &rowFilters = {});
};

// The per-column formatters the model registers.
QVariant formatDates(const QVariant &value, const QModelIndex &index, int role, bool *handled);
QVariant inspectionAgeColour(const QVariant &value, const QModelIndex &index, int role,
                             bool *handled);
QVariant operatingHoursToolTip(const QVariant &value, const QModelIndex &index, int role,
                               bool *handled);
