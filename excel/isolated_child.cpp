#include "excel/isolated_child.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>

#include "model/sanitizer.h"

#if KSR_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace excel {

namespace {

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t k = ::write(fd, data.data(), data.size());
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        data.remove_prefix(std::size_t(k));
    }
    return true;
}

// The child's descriptors: 0, 1 and 2 on /dev/null, the result pipe as 3, nothing else.
bool isolateDescriptors(int pipeOut) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) return false;
    // Moved above 3 first, so the dup2 calls below cannot close one another's source.
    const int out = ::fcntl(pipeOut, F_DUPFD, 10);
    if (out < 0) return false;
    for (int fd = 0; fd <= 2; ++fd)
        if (::dup2(null, fd) < 0) return false;
    if (::dup2(out, 3) < 0) return false;
    if (::syscall(SYS_close_range, 4u, ~0u, 0u) != 0) {
        const long max = ::sysconf(_SC_OPEN_MAX);
        for (long fd = 4; fd < (max > 0 ? max : 1024); ++fd) ::close(int(fd));
    }
    return true;
}

void defaultSignals() {
    // The parent's handlers (a fuzzer's crash or timeout handler, a sanitizer's) would act
    // in the child as if the parent had failed.
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) std::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The address space the process has mapped now, in bytes (0 when unknown).
std::uint64_t mappedBytes() {
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[64] = {};
    const ssize_t k = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    std::uint64_t pages = 0;
    for (ssize_t i = 0; i < k && buf[i] >= '0' && buf[i] <= '9'; ++i) pages = pages * 10 + std::uint64_t(buf[i] - '0');
    return pages * std::uint64_t(::sysconf(_SC_PAGESIZE));
}

void limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit r{soft, hard};
    ::setrlimit(resource, &r);
}

[[noreturn]] void runChild(const std::function<std::string()>& work, const ChildLimits& limits, int pipeOut) {
#if KSR_SANITIZED
    // A sanitizer's report here ends the child with a failure; the parent's callback (a
    // fuzzer's, which would save the input as its own crash) is not called.
    __sanitizer_set_death_callback(nullptr);
#endif
    defaultSignals();
    if (!isolateDescriptors(pipeOut)) ::_exit(2);
    if (!KSR_SANITIZED) {
        const rlim_t as = rlim_t(mappedBytes() + limits.memoryBytes);
        limit(RLIMIT_AS, as, as);
    }
    // SIGXCPU at the soft limit, SIGKILL a second later.
    limit(RLIMIT_CPU, limits.cpuSeconds, limits.cpuSeconds + 1);
    limit(RLIMIT_CORE, 0, 0);
    ::alarm(limits.wallSeconds);
    std::string out;
    try {
        out = work();
    } catch (...) {
        ::_exit(3);
    }
    ::_exit(writeAll(3, out) ? 0 : 1);
}

}  // namespace

bool underSanitizer() { return KSR_SANITIZED; }

ChildResult runIsolated(const std::function<std::string()>& work, const ChildLimits& limits) {
    ChildResult res;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return res;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return res;
    }
    if (pid == 0) runChild(work, limits, fds[1]);
    ::close(fds[1]);
    char buf[65536];
    bool tooBig = false;
    for (;;) {
        const ssize_t k = ::read(fds[0], buf, sizeof buf);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) break;
        res.output.append(buf, std::size_t(k));
        if (res.output.size() > limits.maxResultBytes) {
            tooBig = true;
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (tooBig) {
        res.end = ChildEnd::TooLarge;
        res.output.clear();
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        res.end = ChildEnd::Finished;
    } else {
        res.end = ChildEnd::Failed;
        res.output.clear();
    }
    return res;
}

}  // namespace excel
