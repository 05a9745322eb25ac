#pragma once

#include <QColor>
#include <QDateTime>
#include <QMetaType>
#include <QString>

// One data series of the revenue graph: a range of local time, both ends inclusive, drawn in
// a colour (an invalid colour is used as it is) and labelled with its venue's name.
struct ComparisonDataSeries
{
    QColor colour;
    QDateTime from;
    QDateTime to;
    QString label;
};

Q_DECLARE_METATYPE(ComparisonDataSeries)
