/*
 * Gives local wall-clock time as a day count: the UTC count plus the zone offset in days.
 */
#include "model/datetime.h"

#include <ctime>

namespace model {

double nowDateTime() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    return dateTimeFromSysTime(now) + double(local.tm_gmtoff) / 86400.0;
}

}  // namespace model
