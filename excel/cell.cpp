/*
 * Converts between calendar dates with times and spreadsheet serials, which are days since
 * 1899-12-30 with the time of day as the fraction. Both directions work through a Gregorian day
 * number taken relative to that epoch's own number, kEpoch.
 */
#include "excel/cell.h"

#include <cmath>

namespace excel {

namespace {

// Gregorian day number, counted in 400-year eras of 146097 days. The year is taken to start in
// March so that a leap day falls at its end. Only differences of this number are used.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

const long long kEpoch = daysFromCivil(1899, 12, 30);

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

bool encodeDateTime(const DateParts& p, double& serial) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1) return false;
    if (p.day > kDays[p.month - 1] + (p.month == 2 && leap(p.year) ? 1 : 0)) return false;
    if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59) return false;
    const double days = double(daysFromCivil(p.year, unsigned(p.month), unsigned(p.day)) - kEpoch);
    const double time = (p.hour * 3600.0 + p.minute * 60.0 + p.second) / 86400.0;
    // Before the epoch the fraction counts forward from the day's start all the same.
    serial = days + time;
    return true;
}

DateParts decodeDateTime(double serial) {
    DateParts p;
    // A non-finite serial, or one beyond 3e6 days either way, gives all-zero parts.
    if (!std::isfinite(serial) || std::fabs(serial) > 3e6) return p;
    long long secs = std::llround(serial * 86400.0);
    // Floor division: a serial of -0.25 gives secs -21600, day -1 and rest 64800, which is 18:00.
    long long days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    long long rest = secs - days * 86400;
    long long z = days + kEpoch + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    p.day = int(doy - (153 * mp + 2) / 5 + 1);
    p.month = int(mp < 10 ? mp + 3 : mp - 9);
    p.year = int(yoe + era * 400 + (p.month <= 2));
    p.hour = int(rest / 3600);
    p.minute = int(rest / 60 % 60);
    p.second = int(rest % 60);
    return p;
}

}  // namespace excel
