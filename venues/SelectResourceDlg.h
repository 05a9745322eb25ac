#pragma once

#include "JsonStandardItemModel.h"

#include <QDialog>

namespace Ui {
class SelectResourceDlg;
}

// Lists the tracked documents of the API server and yields a resource tag for the chosen
// one, which the venue notes place in a note's details.
class SelectResourceDlg : public QDialog
{
    Q_OBJECT

public:
    explicit SelectResourceDlg(QWidget *parent = nullptr);
    ~SelectResourceDlg() override;

    // The tag of the selected document, or empty when none is selected.
    QString getResourceTag() const;

private:
    Ui::SelectResourceDlg *ui;
    Kalvex::JsonStandardItemModel resourceModel;
};
