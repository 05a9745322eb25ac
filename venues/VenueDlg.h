#pragma once

#include <QMultiMap>
#include <QString>

// The venue editor. It also owns the program's fixed vocabulary of venue groupings, the
// map from country group to its regions, which the venue selector shares.
class VenueDlg
{
public:
    // Country group -> region; keys ascending, regions of one group in their listed order.
    static QMultiMap<QString, QString> getCountryRegionMap();
};
