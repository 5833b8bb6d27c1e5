// The child process the .xls reader runs in: whatever goes wrong there is a failure the
// caller gets back, never its own crash; the child sees none of the caller's descriptors
// and cannot take more memory or processor time than it is given.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "excel/isolated_child.h"

using excel::ChildEnd;
using excel::ChildLimits;
using excel::runIsolated;

TEST(IsolatedChild, TheResultComesBackAndEveryFailureIsOne) {
    ChildLimits limits;
    limits.cpuSeconds = 1;
    limits.maxResultBytes = 1000;
    struct Case {
        const char* what;
        std::string (*work)();
        ChildEnd end;
    };
    const Case cases[] = {
        {"a result", [] { return std::string("S123"); }, ChildEnd::Finished},
        {"an exception", []() -> std::string { throw std::runtime_error("x"); }, ChildEnd::Failed},
        {"an abort", []() -> std::string { std::abort(); }, ChildEnd::Failed},
        {"a fault",
         []() -> std::string {
             volatile int* p = nullptr;
             return std::to_string(*p);
         },
         ChildEnd::Failed},
        {"a result past its bound", [] { return std::string(5000, 'x'); }, ChildEnd::TooLarge},
        {"a loop that never ends",
         []() -> std::string {
             volatile unsigned long i = 0;
             for (;;) i = i + 1;
         },
         ChildEnd::Failed},
    };
    for (const auto& c : cases) {
        const auto r = runIsolated(c.work, limits);
        EXPECT_EQ(r.end, c.end) << c.what;
        if (c.end == ChildEnd::Finished)
            EXPECT_EQ(r.output, "S123");
        else
            EXPECT_TRUE(r.output.empty()) << c.what;
    }
}

// What the .xls library once did: under a sanitizer the read outside a buffer is its report,
// and the report ends the child as a failure, not the program.
TEST(IsolatedChild, ASanitizersReportIsAFailure) {
    if (!excel::underSanitizer()) GTEST_SKIP() << "only a sanitizer reports a read outside a buffer";
    const auto r = runIsolated(
        [] {
            std::vector<char> v(4, 'x');
            const char* volatile p = v.data();
            return std::string(1, p[16]);
        },
        ChildLimits{});
    EXPECT_EQ(r.end, ChildEnd::Failed);
}

TEST(IsolatedChild, AnAllocationBeyondItsMemoryFails) {
    if (excel::underSanitizer()) GTEST_SKIP() << "a sanitizer's shadow memory leaves no room for a limit";
    ChildLimits limits;
    limits.memoryBytes = 64ull << 20;
    const auto small = runIsolated([] { return std::string(std::vector<char>(16 << 20, 'x').data(), 1); }, limits);
    EXPECT_EQ(small.end, ChildEnd::Finished);
    const auto big = runIsolated(
        [] {
            std::vector<char> v(std::size_t(512) << 20);
            std::memset(v.data(), 1, v.size());
            return std::string(1, v.back());
        },
        limits);
    EXPECT_EQ(big.end, ChildEnd::Failed);
}

TEST(IsolatedChild, OnlyTheResultPipeAndTheStandardStreamsAreOpen) {
    const int file = ::open("/dev/zero", O_RDONLY);  // not close-on-exec: a fork keeps it
    ASSERT_GE(file, 0);
    const auto r = runIsolated(
        [] {
            std::string open;
            for (int fd = 0; fd < 64; ++fd)
                if (::fcntl(fd, F_GETFD) != -1) open += std::to_string(fd) + " ";
            char c = 'x';
            // stdin is /dev/null: read at once, nothing there.
            open += ::read(0, &c, 1) == 0 ? "empty" : "data";
            return open;
        },
        ChildLimits{});
    ::close(file);
    EXPECT_EQ(r.end, ChildEnd::Finished);
    EXPECT_EQ(r.output, "0 1 2 3 empty");
}
