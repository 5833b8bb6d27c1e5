#pragma once
// Dates are stored as days since 1899-12-30 with the time of day as the fraction.
#include <chrono>

namespace model {

inline double dateTimeFromSysTime(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    // 25569 days lie between 1899-12-30 and the Unix epoch.
    return 25569.0 + duration<double, std::ratio<86400>>(t.time_since_epoch()).count();
}

// Local wall-clock time, as the measurement table shows it.
double nowDateTime();

}  // namespace model
