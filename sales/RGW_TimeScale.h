#pragma once

// The bucket size of the revenue graph: the revenue is summed per hour, day, week or month
// of the computer's local time.
enum RGW_TimeScale { RGW_Hour = 0, RGW_Day = 1, RGW_Week = 2, RGW_Month = 3 };
