#pragma once

// How often staff of each staff type signed on at one venue's console in a time range.
struct StaffSignonCounts
{
    int setupStaff = 0;
    int receptionStaff = 0;
    int floorStaff = 0;
    int dutyManager = 0;
};
