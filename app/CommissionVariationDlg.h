#pragma once

#include "CommissionVariation.h"
#include "VenueRecord.h"

#include <QDate>
#include <QDialog>
#include <QMap>
#include <QMultiMap>

namespace Ui {
class CommissionVariationDlg;
}

// Collects the commission variations of one invoice run: for a day of the invoice period, a
// percent and a reason, applied to the venues picked in the venue selector. Nothing is stored;
// the run reads the variations when the dialog closes, whichever way it closes.
class CommissionVariationDlg : public QDialog
{
    Q_OBJECT

public:
    CommissionVariationDlg(const QMap<int, VenueRecord> &venues, const QDate &firstDay,
                           const QDate &lastDay, QWidget *parent = nullptr);
    ~CommissionVariationDlg() override;

    // Asks whether to keep what was recorded, then closes.
    void reject() override;

    // The run's venues; the venue selector shows this copy.
    QMap<int, VenueRecord> venues;
    // The recorded variations by venue id; values(id) gives the most recently recorded first.
    QMultiMap<int, CommissionVariation> variations;

private slots:
    void on_pushButtonApplyToVenue_clicked();

private:
    Ui::CommissionVariationDlg *ui;
};
