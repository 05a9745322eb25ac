#include "VenueDlg.h"

#include <QStringList>

namespace {

QMultiMap<QString, QString> buildCountryRegionMap()
{
    const QList<QPair<QString, QStringList>> groups = {
        {QStringLiteral("0 New Stadiums"), {QStringLiteral("New Stadiums")}},
        {QStringLiteral("Archived"), {QStringLiteral("New Zealand"), QStringLiteral("Australia")}},
        {QStringLiteral("Australia"),
         {QStringLiteral("<Select One>"), QStringLiteral("ACT"), QStringLiteral("New South Wales"),
          QStringLiteral("Northern Territory"), QStringLiteral("Queensland"),
          QStringLiteral("South Australia"), QStringLiteral("Tasmania"), QStringLiteral("Victoria"),
          QStringLiteral("Western Australia")}},
        {QStringLiteral("New Zealand"),
         {QStringLiteral("<Select One>"), QStringLiteral("Taranaki"), QStringLiteral("Auckland"),
          QStringLiteral("Christchurch"), QStringLiteral("Fernside"), QStringLiteral("Hamilton"),
          QStringLiteral("Hawkes Bay"), QStringLiteral("Kaiakora"), QStringLiteral("Lower Hutt"),
          QStringLiteral("Nelson"), QStringLiteral("North Shore"), QStringLiteral("Otago"),
          QStringLiteral("Palmerston North"), QStringLiteral("Queenstown"),
          QStringLiteral("Rotoroa"), QStringLiteral("Southland"), QStringLiteral("Tauranga"),
          QStringLiteral("Waikato"), QStringLiteral("Wellington"), QStringLiteral("Westport"),
          QStringLiteral("Other")}},
        {QStringLiteral("Test"), {QStringLiteral("Test")}},
        {QStringLiteral("Z AU Unallocated"),
         {QStringLiteral("Destroyed"), QStringLiteral("Repair Factory"), QStringLiteral("Storage")}},
        {QStringLiteral("Z NZ Unallocated"),
         {QStringLiteral("Sold"), QStringLiteral("Destroyed"), QStringLiteral("Repair Factory"),
          QStringLiteral("Storage")}},
    };
    QMultiMap<QString, QString> map;
    for (const auto &group : groups) {
        // QMultiMap puts a new value before the earlier values of its key, so the regions
        // go in from last to first to come out in their listed order.
        for (auto region = group.second.crbegin(); region != group.second.crend(); ++region)
            map.insert(group.first, *region);
    }
    return map;
}

} // namespace

QMultiMap<QString, QString> VenueDlg::getCountryRegionMap()
{
    static const QMultiMap<QString, QString> map = buildCountryRegionMap();
    return map;
}
