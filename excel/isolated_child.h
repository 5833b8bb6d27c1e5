#pragma once
// Work on untrusted input in a child process of its own: a crash, a sanitizer's report, a
// hang or a runaway allocation there ends the child, never the program. The child gets a
// memory and a CPU-time limit, a wall-clock alarm, stdin, stdout and stderr on /dev/null,
// no other descriptor than the pipe its result goes back through, and the default action
// of every signal (so no handler of the parent's runs in it).
#include <cstdint>
#include <functional>
#include <string>

namespace excel {

struct ChildLimits {
    // Address space the child may take beyond what it inherits; not limited under a
    // sanitizer, whose shadow memory is mapped far beyond any limit.
    std::uint64_t memoryBytes = 2ull << 30;
    unsigned cpuSeconds = 60;
    unsigned wallSeconds = 120;
    std::uint64_t maxResultBytes = 2ull << 30;  // more is refused and the child killed
};

enum class ChildEnd {
    Finished,  // the work returned; output holds its result
    Failed,    // the child died (a signal, a sanitizer's report, a limit) or could not start
    TooLarge,  // the result passed maxResultBytes
};

struct ChildResult {
    ChildEnd end = ChildEnd::Failed;
    std::string output;
};

// Runs work in a forked child and returns what it returned. An exception leaving work ends
// the child as a failure.
ChildResult runIsolated(const std::function<std::string()>& work, const ChildLimits& limits);

// Whether the program runs under a sanitizer (the memory limit is then left out).
bool underSanitizer();

}  // namespace excel
