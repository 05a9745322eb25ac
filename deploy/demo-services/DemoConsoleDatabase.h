#pragma once

#include "RemoteQueryService.h"

#include <QString>

// Makes the demo's console database on the demo server: the shared tables, each venue's own
// tables as the program makes them, and on the first start the demo consoles' data.
class DemoConsoleDatabase
{
public:
    struct Files
    {
        QString schema;     // the shared tables
        QString sharedData; // their demo data
        QString venueData;  // one venue's demo data, "_xx" standing for its table suffix
    };

    [[nodiscard]] static bool prepare(const RemoteQueryService::Connection &console,
                        const RemoteQueryService::Connection &headOffice, const Files &files,
                        QString *errorText);
};
