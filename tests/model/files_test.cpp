// Files are only ever what they claim: readers take regular files of a size their layout
// allows, saves replace a file whole (through a link, after a killed save, on a full disk),
// and two commands on one line file take turns.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "model/bytes.h"
#include "model/files.h"
#include "model/line_file.h"
#include "test_util.h"

using namespace model;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testutil::TempDir;
using testutil::writeBytes;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// A network large enough that reading it refills the stream buffer many times.
LineSet network(int lines, int spans) {
    LineSet set;
    set.Now = [] { return 46218.5; };
    set.NewSpanConductor.Mark = "АС";
    for (int l = 0; l < lines; ++l) {
        AddLine(set);
        for (int k = 1; k < spans; ++k) AddSpan(set, set.LineCount);
        for (int k = 1; k <= spans; ++k) {
            set.span(set.LineCount, k).Lpr = float(100 + k);
            set.span(set.LineCount, k).Comm = "пролёт " + std::to_string(k);
        }
    }
    return set;
}

std::string failureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Files, OnlyRegularFilesAreReadAndAtOnce) {
    TempDir dir;
    const fs::path fifo = dir.path / "pipe.ksr";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir.path / "folder.ksr");
    struct Case {
        fs::path path;
        const char* kind;
    };
    // A FIFO without a writer would block an ordinary open for ever: the test would hang.
    for (const Case& c :
         {Case{fifo, "a FIFO"}, Case{dir.path / "folder.ksr", "a folder"}, Case{"/dev/null", "a device"}}) {
        const std::string err = failureOf([&] { ReadLineFile(c.path); });
        EXPECT_NE(err.find(c.kind), std::string::npos) << err;
        EXPECT_THROW(readWholeFile(c.path), FileRefused) << c.kind;
    }
}

TEST(Files, AFileLargerThanItsLayoutIsRefusedBeforeReading) {
    TempDir dir;
    // A sparse file past the largest network: refused from its size, nothing read.
    const fs::path big = dir.path / "big.ksr";
    { std::ofstream(big, std::ios::binary) << ""; }
    fs::resize_file(big, kMaxLineFileSize + 1);
    const std::string err = failureOf([&] { ReadLineFile(big); });
    EXPECT_NE(err.find("more than such a file can hold (3984671004)"), std::string::npos) << err;
    writeBytes(dir.path / "x.bin", std::vector<std::uint8_t>(101, 7));
    EXPECT_THROW(readWholeFile(dir.path / "x.bin", 100), FileRefused);
    EXPECT_EQ(readWholeFile(dir.path / "x.bin", 101).size(), 101u);
}

TEST(Files, StreamedReadingMatchesTheImageAndNamesWhereItEnds) {
    TempDir dir;
    const auto set = network(3, 400);  // 1.9 MB: the 1 MiB buffer is refilled
    const auto image = serializeLineFile(set);
    const fs::path p = dir.path / "net.ksr";
    writeBytes(p, image);
    LineSet back;
    ReplaceLines(back, ReadLineFile(p));
    EXPECT_EQ(serializeLineFile(back), image);
    // Cut inside a span of the second line: the message names it as the parser of a whole
    // image does.
    for (std::size_t n : {std::size_t(3), image.size() / 2, image.size() - 1}) {
        writeBytes(p, std::vector<std::uint8_t>(image.begin(), image.begin() + std::ptrdiff_t(n)));
        const std::string streamed = failureOf([&] { ReadLineFile(p); });
        const std::string whole = failureOf([&] { parseLineFile(readWholeFile(p), pathText(p)); });
        EXPECT_FALSE(streamed.empty());
        EXPECT_EQ(streamed, whole) << n;
    }
}

// A file of one long line is read in ranges of spans on several threads: the spans land in
// their places, in both layouts, and a fault anywhere is told as the front-to-back read tells it.
TEST(Files, OneLongLineReadsWholeAndNamesItsFaults) {
    TempDir dir;
    const auto set = network(1, 600);
    const auto image = serializeLineFile(set);
    const fs::path p = dir.path / "line.ksr";
    auto readBack = [&](const std::vector<std::uint8_t>& bytes) {
        writeBytes(p, bytes);
        LineSet streamed, whole;
        ReplaceLines(streamed, ReadLineFile(p));
        ReplaceLines(whole, parseLineFile(bytes, pathText(p)));
        EXPECT_EQ(serializeLineFile(whole), image);
        return serializeLineFile(streamed);
    };
    EXPECT_EQ(readBack(image), image);
    // The same line with room for 2550 spans.
    const std::size_t spansEnd = 4 + 77 + 600 * std::size_t(kSpanSize);
    std::vector<std::uint8_t> fixed(image.begin(), image.begin() + std::ptrdiff_t(spansEnd));
    fixed.insert(fixed.end(), (2550 - 600) * std::size_t(kSpanSize), 0xEE);
    fixed.insert(fixed.end(), image.begin() + std::ptrdiff_t(spansEnd), image.end());
    EXPECT_EQ(readBack(fixed), image);

    const std::size_t span1 = 4 + 77;
    struct Case {
        std::size_t offset;
        std::uint8_t value;
        const char* expect;
    };
    for (const Case& c : {
             Case{span1 + 499 * std::size_t(kSpanSize) + 724, 11, "line 1, span 500: offset 779744: PrepCount 11"},
             Case{span1 + 299 * std::size_t(kSpanSize) + 12, 101, "line 1, span 300: offset 466832: Comm: text length"},
             Case{spansEnd, 200, "line 1: offset 936681: "},
         }) {
        auto bad = image;
        bad[c.offset] = c.value;
        writeBytes(p, bad);
        const std::string streamed = failureOf([&] { ReadLineFile(p); });
        EXPECT_NE(streamed.find(c.expect), std::string::npos) << streamed;
        EXPECT_EQ(streamed, failureOf([&] { parseLineFile(bad, pathText(p)); }));
    }
}

TEST(Files, TheImageComesInBoundedPiecesThatMakeTheWholeFile) {
    const auto set = network(2, 300);
    std::vector<std::uint8_t> joined;
    std::size_t largest = 0;
    writeLineFileImage(
        set,
        [&](std::span<const std::uint8_t> piece) {
            largest = std::max(largest, piece.size());
            joined.insert(joined.end(), piece.begin(), piece.end());
        },
        64 << 10);
    EXPECT_EQ(joined, serializeLineFile(set));
    EXPECT_LT(largest, std::size_t(64 << 10) + std::size_t(kLineFixedSize) + kSpanSize);
}

TEST(Files, ASaveThroughALinkReplacesTheFileItPointsTo) {
    TempDir dir;
    fs::create_directories(dir.path / "real");
    const fs::path target = dir.path / "real" / "net.ksr", link = dir.path / "net.ksr";
    writeBytes(target, bytesOf("old"));
    fs::create_symlink(fs::path("real") / "net.ksr", link);
    writeFileAtomically(link, bytesOf("new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readWholeFile(target), bytesOf("new"));
    // A link to a file not made yet makes it.
    fs::create_symlink(dir.path / "real" / "later.ksr", dir.path / "later.ksr");
    writeFileAtomically(dir.path / "later.ksr", bytesOf("x"));
    EXPECT_TRUE(fs::is_symlink(dir.path / "later.ksr"));
    EXPECT_EQ(readWholeFile(dir.path / "real" / "later.ksr"), bytesOf("x"));
    // No temporary file is left in either folder.
    for (const auto& d : {dir.path, dir.path / "real"})
        for (const auto& e : fs::directory_iterator(d)) EXPECT_FALSE(isSaveTemporaryName(e.path().filename().string()));
}

TEST(Files, TheNextSaveRemovesWhatAKilledSaveLeftButNotARunningOne) {
    TempDir dir;
    const fs::path killed = dir.path / ".net.ksr.ksrsave-123456";
    const fs::path older = dir.path / ".other.ksr.tmp42";  // the name earlier releases used
    writeBytes(killed, bytesOf("half a file"));
    writeBytes(older, bytesOf("half"));
    writeBytes(dir.path / ".profile.tmp", bytesOf("not ours"));
    writeBytes(dir.path / ".notes.tmp12", bytesOf("not ours either"));  // no file kind of ours
    AtomicFileWriter running(dir.path / "busy.ksr");                    // holds its lock: still writing
    running.write(bytesOf("in progress"));
    writeFileAtomically(dir.path / "net.ksr", bytesOf("whole"));
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(older));
    EXPECT_TRUE(fs::exists(dir.path / ".profile.tmp"));
    EXPECT_TRUE(fs::exists(dir.path / ".notes.tmp12"));
    EXPECT_TRUE(fs::exists(running.temporaryPath()));
    running.commit();
    EXPECT_EQ(readWholeFile(dir.path / "busy.ksr"), bytesOf("in progress"));
}

TEST(Files, AFailedWriteNamesTheReasonAndKeepsTheFile) {
    TempDir dir;
    // A small file system of its own, in a mount namespace of a child process.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        auto say = [&](const std::string& s) {
            (void)!::write(fds[1], s.data(), s.size());
            ::_exit(0);
        };
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir.path.c_str(), "tmpfs", 0, "size=64k") != 0)
            say("skip");
        writeFileAtomically(dir.path / "net.ksr", bytesOf("the file before"));
        std::string err =
            failureOf([&] { writeFileAtomically(dir.path / "net.ksr", std::vector<std::uint8_t>(1 << 20)); });
        const bool kept = readWholeFile(dir.path / "net.ksr") == bytesOf("the file before");
        say((kept ? "kept|" : "lost|") + err);
    }
    ::close(fds[1]);
    std::string got;
    char buf[512];
    for (ssize_t k; (k = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, std::size_t(k));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (got == "skip") GTEST_SKIP() << "no permission to mount a small file system";
    EXPECT_EQ(got.rfind("kept|", 0), 0u) << got;
    EXPECT_NE(got.find("No space left on device"), std::string::npos) << got;
}

TEST(Files, TwoCommandsOnOneLineFileTakeTurns) {
    TempDir dir;
    const fs::path file = dir.path / "net.ksr";
    // Another process holds the lock until told to let go.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        {
            LineFileLock lock(file, 0ms);
            (void)!::write(ready[1], "x", 1);
            char go;
            (void)!::read(release[0], &go, 1);  // a byte, or the parent gone
            writeBytes(dir.path / "released", bytesOf("still locked"));
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_THROW(LineFileLock(file, 50ms), FileBusy);
    const std::string refused = failureOf([&] { LineFileLock second(file, 50ms); });
    EXPECT_NE(refused.find("is in use by another command"), std::string::npos) << refused;
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    ::close(release[1]);
    {
        LineFileLock waited(file, 10s);  // gets it when the other one lets go
        EXPECT_TRUE(fs::exists(dir.path / "released"));
        LineFileLock nested(file, 0ms);  // this process already holds it
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    LineFileLock again(file, 0ms);
}

TEST(Files, AStampTellsAChangedFile) {
    TempDir dir;
    const fs::path p = dir.path / "net.ksr";
    EXPECT_FALSE(fileStamp(p));
    writeFileAtomically(p, bytesOf("one"));
    const auto first = fileStamp(p);
    ASSERT_TRUE(first);
    EXPECT_EQ(fileStamp(p), first);
    writeFileAtomically(p, bytesOf("two"));  // same size, another file
    EXPECT_NE(fileStamp(p), first);
}
