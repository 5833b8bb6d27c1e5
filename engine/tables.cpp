#include "engine/tables.h"

#include <cmath>

namespace engine {

double interpolate(double x1, double y1, double x2, double y2, double x) {
    if (std::isnan(x2)) return 0;
    if (x2 - x1 <= 0.001) return y1;
    double r = y1 + (x - x1) * (y2 - y1) / (x2 - x1);
    return std::isfinite(r) ? r : 0;
}

double Table4::operator()(double key) const {
    if (key < x[0]) return y[0];
    if (key >= x[3]) return y[3];
    for (int i = 0; i < 3; ++i)
        if (key >= x[i] && key < x[i + 1]) return interpolate(x[i], y[i], x[i + 1], y[i + 1], key);
    return y[0];  // NaN key
}

int monthOfDate(double dateTime) {
    // No date at all, or none of a calendar (past a million years either way): January.
    if (!std::isfinite(dateTime) || std::fabs(dateTime) > 4e8) return 1;
    // Days since 1970-01-01, then the civil-from-days algorithm (proleptic Gregorian).
    long long z = static_cast<long long>(std::floor(dateTime)) - 25569 + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    return static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
}

double solarMonthFactor(double dateTime) { return kSolarMonthFactor[monthOfDate(dateTime) - 1]; }

}  // namespace engine
