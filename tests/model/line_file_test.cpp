/*
 * Round-trips line files through serializeLineFile and parseLineFile byte for byte, and checks
 * that every cut or damaged image fails with a FormatError naming the file and, where it can, the
 * line, span and offset. Further tests show that the fixed-slot layout is still read, and that
 * saving, scanning a folder, creating and deleting line files leave the folder as expected.
 * sample() builds the small network most tests start from. putI32 and errorOf let a test patch a
 * count into a good image and capture the parser's message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/bytes.h"
#include "model/files.h"
#include "model/line_commands.h"
#include "model/line_file.h"
#include "test_util.h"

using namespace model;
namespace fs = std::filesystem;

namespace {

using testutil::TempDir;

// Two lines, the first with two spans, with non-ASCII text and a nonzero PrepCount so that text
// encoding and counted arrays are both written. The fixed clock makes the stamp AddLine and
// AddSpan put into new spans repeatable, so images compare byte for byte.
LineSet sample() {
    LineSet set;
    set.Now = [] { return 46218.5; };
    set.NewSpanConductor.Mark = "АС";
    set.NewSpanConductor.SAlNom = 150;
    set.NewSpanConductor.SStNom = 24;
    AddLine(set);
    AddSpan(set, 1);
    AddLine(set);
    set.line(1).NameFrom = "ПС Северная";
    set.line(2).NameTo = "ТЭЦ-2";
    set.span(1, 2).Lpr = 250;
    set.span(1, 2).PrepCount = 1;
    set.span(1, 2).Prep[1].TPrp = 9;
    set.span(2, 1).Comm = "переход через реку";
    return set;
}

// The stream is a temporary, so the file is flushed and closed before the statement ends and can
// be read back at once.
void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Overwrites four existing bytes at off with v, low byte first: -1 becomes FF FF FF FF and 1001
// becomes E9 03 00 00. Nothing is appended, so off + 4 must not pass the end.
void putI32(std::vector<std::uint8_t>& b, std::size_t off, std::int32_t v) {
    for (int k = 0; k < 4; ++k) b[off + std::size_t(k)] = std::uint8_t(std::uint32_t(v) >> (8 * k));
}

// Returns the empty string when the image parses; an exception other than FormatError is not
// caught and fails the test.
std::string errorOf(const std::vector<std::uint8_t>& b) {
    try {
        parseLineFile(b, "net.ksr");
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(LineFile, WriteReadWriteIsByteExact) {
    auto set = sample();
    auto bytes = serializeLineFile(set);
    // Four bytes of LineCount, 4121 fixed bytes per line and 1561 per span: two lines with 2 + 1
    // spans give 4 + 8242 + 4683 = 12929 bytes.
    EXPECT_EQ(bytes.size(), 4u + 2 * 4121 + 3 * 1561);
    LineSet back;
    ReplaceLines(back, parseLineFile(bytes, "net.ksr"));
    EXPECT_EQ(back.LineCount, 2);
    EXPECT_EQ(back.line(1).NameFrom, "ПС Северная");
    EXPECT_EQ(back.span(2, 1).Comm, "переход через реку");
    EXPECT_EQ(back.line(1), set.line(1));
    // Writing what was read must give back the very same bytes, not only equal fields.
    EXPECT_EQ(serializeLineFile(back), bytes);
}

TEST(LineFile, ExampleNetworksRoundTripByteExact) {
    for (const char* name : {"net1/network.ksr", "net1/broken.ksr", "net2/network.ksr"}) {
        fs::path p = fs::path(KSR_EXAMPLES_DIR) / name;
        // GTEST_SKIP returns from the whole test, so one missing example also skips the names
        // after it.
        if (!fs::exists(p)) GTEST_SKIP() << "no example networks beside the project";
        auto bytes = readWholeFile(p);
        LineSet set;
        ReplaceLines(set, parseLineFile(bytes, p.string()));
        EXPECT_EQ(serializeLineFile(set), bytes) << name;
    }
}

TEST(LineFile, EveryTruncationGivesACleanError) {
    LineSet set;
    set.Now = [] { return 46218.5; };
    AddLine(set);
    auto bytes = serializeLineFile(set);
    // One line with one span: 4 + 4121 + 1561 = 5686 bytes.
    ASSERT_EQ(bytes.size(), 5686u);
    // Every prefix, from empty to one byte short, must throw FormatError rather than read past the
    // end or accept a partial line.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        EXPECT_THROW(parseLineFile(cut, "cut.ksr"), FormatError) << n;
    }
}

TEST(LineFile, DamagedCountsAndLengthsAreNamed) {
    auto good = serializeLineFile(sample());
    // A line block starts after the four-byte LineCount; its SpanCount is at byte 73 of the block
    // and its spans start 77 bytes in, so span1 is 81.
    const std::size_t line1 = 4, span1 = line1 + 77;
    struct Case {
        std::size_t offset;
        std::int32_t value;
        const char* expect;
    };
    const Case cases[] = {
        {0, -1, "LineCount -1 is outside 0..1000"},
        {0, 1001, "LineCount 1001 is outside 0..1000"},
        {0, 3, "LineCount 3 needs more bytes"},
        {line1 + 73, 0, "line 1: offset 77: SpanCount 0 is outside 1..2550"},
        {line1 + 73, 2551, "SpanCount 2551 is outside 1..2550"},
        {line1 + 73, 70000, "SpanCount 70000 is outside 1..2550"},
        {line1 + 73, 1, "line 2: offset "},
        {span1 + 1561 + 724, 11, "line 1, span 2: offset 2366: PrepCount 11 is outside 0..10"},
        {span1 + 724, -1, "line 1, span 1: offset 805: PrepCount -1"},
    };
    for (const auto& c : cases) {
        auto b = good;
        putI32(b, c.offset, c.value);
        std::string err = errorOf(b);
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
        // Every message begins with the name passed to the parser.
        EXPECT_EQ(err.rfind("net.ksr", 0), 0u) << err;
    }
    auto b = good;
    // Byte 12 of a span is the length byte of Comm, so the message gives offset 81 + 12 = 93.
    b[span1 + 12] = 101;  // Comm holds at most 100 characters
    EXPECT_NE(errorOf(b).find("line 1, span 1: offset 93: Comm: text length 101 exceeds its field of 100"),
              std::string::npos)
        << errorOf(b);
    b = good;
    b.push_back(0);
    // A single extra byte after the last line is an error, not ignored.
    EXPECT_NE(errorOf(b).find("1 bytes follow the last line"), std::string::npos);
}

TEST(LineFile, FixedSlotLayoutIsReadWhenTheLengthFitsExactly) {
    auto set = sample();
    std::vector<std::uint8_t> fixed;
    ByteWriter w(fixed);
    w.i32(set.LineCount);
    auto variable = serializeLineFile(set);
    // Rebuild each block with unused span slots after its spans.
    std::size_t pos = 4;
    // Each block is rebuilt as its 77-byte head and n spans, then 2550 - n filler slots, then the
    // other 4121 - 77 = 4044 bytes of the block, so every block reaches kFixedSlotLineSize
    // whatever its span count.
    for (int li = 1; li <= set.LineCount; ++li) {
        std::size_t n = std::size_t(set.line(li).SpanCount);
        fixed.insert(fixed.end(), variable.begin() + std::ptrdiff_t(pos),
                     variable.begin() + std::ptrdiff_t(pos + 77 + n * 1561));
        fixed.insert(fixed.end(), (2550 - n) * 1561, 0xEE);
        fixed.insert(fixed.end(), variable.begin() + std::ptrdiff_t(pos + 77 + n * 1561),
                     variable.begin() + std::ptrdiff_t(pos + 4121 + n * 1561));
        pos += 4121 + n * 1561;
    }
    // Both blocks are now the same size; the parser takes this layout only when the length fits it
    // exactly.
    ASSERT_EQ(fixed.size(), 4 + 2 * kFixedSlotLineSize);
    LineSet back;
    ReplaceLines(back, parseLineFile(fixed, "old.ksr"));
    // The filler slots are not kept: writing back gives the variable-length image.
    EXPECT_EQ(serializeLineFile(back), variable);
    // One byte short of the fixed size fits neither layout.
    fixed.pop_back();
    EXPECT_THROW(parseLineFile(fixed, "old.ksr"), FormatError);
}

TEST(LineFile, SaveReplacesTheFileAndAFailedSaveKeepsIt) {
    TempDir dir;
    fs::path p = dir.path / "сеть.ksr";
    auto set = sample();
    WriteLineFile(p, set);
    auto before = readWholeFile(p);
    EXPECT_EQ(before, serializeLineFile(set));

    set.line(1).NameTo = "Ω-station";  // not representable in CP1251
    // The save fails on the text encoding and the previous content stays byte for byte.
    EXPECT_THROW(WriteLineFile(p, set), std::exception);
    EXPECT_EQ(readWholeFile(p), before);

    fs::path blocked = dir.path / "dir.ksr";
    fs::create_directories(blocked / "inside");
    set.line(1).NameTo = "ТЭЦ";
    // A non-empty folder in the file's place is not replaced; it is still a folder afterwards.
    EXPECT_THROW(WriteLineFile(blocked, set), FileError);
    EXPECT_TRUE(fs::is_directory(blocked));
    EXPECT_THROW(WriteLineFile(dir.path / "missing" / "x.ksr", set), FileError);
    // No temporary file is left behind.
    int files = 0;
    for (auto& e : fs::directory_iterator(dir.path)) files += e.is_regular_file() ? 1 : 0;
    // Only the saved file is a regular file here: dir.ksr is a folder and missing was never made.
    EXPECT_EQ(files, 1);
}

TEST(LineFile, FolderScanListsOnlyLineFiles) {
    TempDir dir;
    EXPECT_TRUE(ScanLineFolder(dir.path).empty());
    writeBytes(dir.path / "a.ksr", {0, 0, 0, 0});
    writeBytes(dir.path / "b.txt", {});
    writeBytes(dir.path / ".hidden.ksr", {0, 0, 0, 0});
    fs::create_directories(dir.path / "sub.ksr");
    auto names = ScanLineFolder(dir.path);
    std::sort(names.begin(), names.end());
    // Hidden names are listed; a folder named like a line file and files of other extensions are
    // not.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden.ksr", "a.ksr"}));
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(ScanLineFolder(dir.path / "nope").empty());
}

TEST(LineFile, UnreadableFileNamesItself) {
    try {
        ReadLineFile("/nonexistent/x.ksr");
        FAIL();
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/x.ksr"), std::string::npos);
    }
}

TEST(LineCommands, NewDelete) {
    TempDir dir;
    LineSet set = sample();
    WriteLineFile(dir.path / "x.ksr", set);

    NewLineFile(set, dir.path / "Новый файл.ksr");
    EXPECT_EQ(set.LineCount, 1);
    EXPECT_EQ(set.CurLine, 1);
    // The new file holds one line with one span, the same 5686 bytes as a fresh one-line image.
    EXPECT_EQ(fs::file_size(dir.path / "Новый файл.ksr"), 5686u);

    // Names that lead out of the folder are refused, and x.ksr is still there afterwards.
    EXPECT_THROW(DeleteLineFile(dir.path, "../x.ksr"), FileError);
    EXPECT_THROW(DeleteLineFile(dir.path, ".."), FileError);
    EXPECT_TRUE(fs::exists(dir.path / "x.ksr"));
    DeleteLineFile(dir.path, "x.ksr");
    EXPECT_FALSE(fs::exists(dir.path / "x.ksr"));
    // Deleting a file that is already gone is a FileError.
    EXPECT_THROW(DeleteLineFile(dir.path, "x.ksr"), FileError);
}
