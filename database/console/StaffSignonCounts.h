#pragma once

#include <QtGlobal>

// How often staff of each staff type signed on at one venue's console in a time range.
struct StaffSignonCounts
{
    qint64 setupStaff = 0;
    qint64 receptionStaff = 0;
    qint64 floorStaff = 0;
    qint64 dutyManager = 0;
};
