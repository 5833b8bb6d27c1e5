#pragma once
// The resident memory of this process as the kernel counts it, for the benchmarks that
// report what an operation needs.
#include <fstream>
#include <string>

namespace bench {

// A line of /proc/self/status ("VmRSS:", "VmHWM:"), kB.
inline long statusKB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string k;
    long kb = 0;
    while (in >> k) {
        if (k == key) {
            in >> kb;
            break;
        }
        in.ignore(1 << 12, '\n');
    }
    return kb;
}

// Starts the peak again from the present resident size, so an operation's own peak is
// measured, not earlier benchmarks'.
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Peak resident memory since the last reset, MB.
inline double peakResidentMB() { return double(statusKB("VmHWM:")) / 1024; }

}  // namespace bench
