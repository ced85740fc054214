/*
 * Builds PNG time stamps from given fields or from the current UTC clock, and maps the PNG
 * compression levels to zlib levels.
 */
#include "PngTypes.h"

#include <ctime>

namespace {
constexpr int kTmYearBase = 1900;
constexpr int kZLIBDefaultLevel = -1;
constexpr int kZLIBSpeedLevel = 1;
constexpr int kZLIBBestLevel = 9;
constexpr int kZLIBStoreLevel = 0;
}  // namespace

TPNGTime PNGTime(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second) {
    return TPNGTime{year, month, day, hour, minute, second};
}

TPNGTime SystemPNGTime() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r gives broken-down UTC time; struct tm counts years from 1900 and months from 0,
    // which is why both are corrected.
    gmtime_r(&now, &utc);
    return PNGTime(uint16_t(utc.tm_year + kTmYearBase), uint8_t(utc.tm_mon + 1), uint8_t(utc.tm_mday),
                   uint8_t(utc.tm_hour), uint8_t(utc.tm_min), uint8_t(utc.tm_sec));
}

int PNGCompressLevelToZLIB(TPNGCompressLevel level) {
    switch (level) {
        case gplNone:
            return kZLIBStoreLevel;
        case gplSpeed:
            return kZLIBSpeedLevel;
        case gplBest:
            return kZLIBBestLevel;
        case gplDefault:
            break;
    }
    // gplDefault, and any value outside the four names, give -1, which zlib treats as its default
    // level.
    return kZLIBDefaultLevel;
}
