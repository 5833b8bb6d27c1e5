// The converter of release 1.9 files, on files written from known values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "catalogs/conductor_catalog.h"
#include "convert/converter.h"
#include "model/files.h"
#include "model/line_file.h"
#include "model/record_fields.h"
#include "release19_writer.h"
#include "test_util.h"

using namespace convert;
using Outcome = FileResult::Outcome;
namespace fs = std::filesystem;
using testutil::TempDir;
using testutil::writeBytes;

namespace {

// Tests the release 1.9 converter by building old files from known values with the release19
// writer, converting them with ConvertLineFile, ConvertFolder or ConvertCatalogue, and reading the
// results back with the current readers. sampleLine and sampleSlot fill every field with a
// distinct value, and FieldList turns a span into "name=value" strings through model::visitSpan so
// that spanDifferences names exactly the fields that differ. The tests cover where each field
// lands, each flavour's rules for air clearness, sea height, TMax and truncation, the refusals
// that leave a file byte-for-byte unchanged, and the folder-level naming, ordering and skip rules.
std::vector<std::uint8_t> readBytes(const fs::path& p) { return model::readWholeFile(p); }

model::TyConductor conductor(const std::string& mark, float sAl) {
    // Builds a conductor with a given mark and aluminium section; the steel section is one sixth
    // of it, for example 150 gives 25, and the remaining fields are fixed nonzero values.
    model::TyConductor c;
    c.Mark = mark;
    c.SAlNom = sAl;
    c.SStNom = sAl / 6;
    c.D = 1.71f;
    c.DSt = 0.56f;
    c.R20 = 0.204f;
    c.AlfaR = 0.0041f;
    c.MAl = 403;
    c.MSt = 196;
    return c;
}

// A slot with a different value in every field, so a field read from the wrong place shows.
release19::Slot sampleSlot(int j) {
    release19::Slot slot;
    model::TySpan& s = slot.s;
    s.Nop1 = std::to_string(j);
    s.Nop2 = std::to_string(j + 1);
    s.Comm = "переход через реку " + std::to_string(j);
    s.Mpr = 2;
    s.Pr = conductor("АС", 150);
    s.Si = 7.5f;
    s.Tv = -5;
    s.V = 3;
    s.Bg = 0.25f;
    s.Reserved200 = 11;
    s.ReservedT[1] = -5;
    s.ReservedT[2] = -40;
    s.ReservedT[3] = 40;
    s.ReservedT[4] = 5;
    s.RegG = 3;
    s.RegV = 4;
    s.Reserved228 = {1, 2, 3, 4};
    // Arrays are used from index 1; each of the 20 entries differs from its neighbours, so a
    // shifted copy is detected.
    for (int k = 1; k <= 20; ++k) {
        s.AprNop[k] = 100 + k;
        s.AprL[k] = 200.5f + float(k);
        s.AprH[k] = 130.25f + float(k);
    }
    for (int k = 1; k <= 3; ++k)
        slot.obstacles.push_back({40.0f * float(k), 8.5f + float(k), 3.5f, 141.0f + float(k), 7.25f, 8 + k});
    slot.prepCount = 3;
    s.Zem[1] = {150.5f, 70};
    s.Zem[2] = {149.75f, 150};
    s.Lpr = 250 + float(j);
    s.Dh = 1.5f;
    s.Lapr = 260;
    s.H1 = 151;
    s.H2 = 148;
    s.Hpr1 = 22;
    s.Hpr2 = 21.5f;
    s.AngP = 35;
    s.Fi = 55.8f;
    s.Frz = 52279;
    s.HseaMid = 149.5f;
    s.Tvv = 25;
    s.Vv = 1;
    s.Alfv = 45;
    s.Iv = 450;
    s.Bgv = 0.1f;
    s.Gamma = 0.9f;
    slot.clearness = 2;
    s.TM = 1;
    s.RU = 2;
    for (int k = 1; k <= 2; ++k) {
        model::TyZam z;
        z.DateTime = 45000.5 + k;
        z.Sag = 5.5f + float(k);
        z.Reserved16 = 1;
        z.Reserved20 = 2;
        z.Hmid = 12.5f;
        z.I = 300;
        z.Tpr = 31;
        z.Ta = 18;
        z.Vw = 2;
        z.Alfw = 90;
        slot.measurements.push_back(z);
    }
    // Only the first 11 of the 15 reserved values are nonzero, so a copy that stops early or runs
    // past 11 shows.
    for (int k = 1; k <= 15; ++k) s.Reserved1380[k] = k <= 11 ? k : 0;
    return slot;
}

// Equipment record whose two 13-entry tables count down by 10 from different starts; kind is
// stored in KOType, and sampleLine uses 0 to 3.
model::TyKO equipment(const std::string& mark, std::uint8_t kind) {
    model::TyKO k;
    k.Mark = mark;
    k.FullName = "Полное наименование " + mark;
    k.Inom = 1000;
    k.Unom = 110000;
    for (int j = 1; j <= 13; ++j) {
        k.DDTN[j] = 1200 - 10 * j;
        k.ADTN[j] = 1400 - 10 * j;
    }
    k.KOType = kind;
    return k;
}

release19::Line sampleLine(int spans) {
    release19::Line line;
    model::TyLine& l = line.l;
    l.NameFrom = "ПС Северная";
    l.NameTo = "ПС Заречная";
    l.LineNo = 117;
    l.Reserved56 = 5;
    l.Reserved60 = 6;
    l.UIndex = 4;
    l.CableDDTN = 600;
    l.CableADTN = 700;
    l.SpanCount = spans;
    // One sample slot per span, numbered from 1, so span j's Nop1 is the text of j.
    for (int j = 1; j <= spans; ++j) line.spanSlots.push_back(sampleSlot(j));
    l.Switch1 = equipment("ВМТ-110", 0);
    l.Switch2 = equipment("ВГТ-110", 0);
    l.Disconnector1 = equipment("РНД-110", 1);
    l.Disconnector2 = equipment("РДЗ-110", 1);
    l.Minelayer1 = equipment("ВЗ-630", 2);
    l.Minelayer2 = equipment("ВЗ-1000", 2);
    l.Transformer1 = equipment("ТФЗМ-110", 3);
    l.Transformer2 = equipment("ТВ-110", 3);
    l.Bus1 = conductor("М", 120);
    l.Bus2 = conductor("МГ", 95);
    l.Bus3 = conductor("АС", 240);
    l.Bus4 = conductor("А", 185);
    l.CountWireInBus1 = 2;
    l.CountWireInBus2 = 3;
    return line;
}

// "name=value" of every field, so a mismatch names the fields that differ.
struct FieldList {
    // Entries in visiting order; two lists from the same record type line up index by index.
    std::vector<std::string> items;
    // Dotted path of the enclosing nested records, prepended to every name.
    std::string prefix;
    void add(const char* name, const std::string& v) { items.push_back(prefix + name + "=" + v); }
    void str(const char* name, const std::string& s, int) { add(name, s); }
    template <class T>
    void num(const char* name, T x) {
        // Unary plus promotes small integer types, such as the uint8_t fields, to int before
        // formatting.
        add(name, std::to_string(+x));
    }
    template <std::size_t N>
    void raw(const char* name, const std::array<std::uint8_t, N>& a) {
        for (auto x : a) num(name, x);
    }
    template <class A>
    void array(const char* name, const A& a) {
        for (const auto& x : a) num(name, x);
    }
    template <class T, class F>
    void nested(const char* name, const T& rec, F&& fn) {
        // The prefix is restored after the nested visit, so sibling fields are not named under the
        // nested record.
        const std::string keep = prefix;
        prefix += std::string(name) + ".";
        fn(rec);
        prefix = keep;
    }
    template <class A, class F>
    void records(const char* name, const A& a, F&& fn) {
        // Numbering starts at the container's lower bound A::lo, so names match the indexes the
        // model uses.
        int k = A::lo;
        for (const auto& x : a) nested((std::string(name) + "[" + std::to_string(k++) + "]").c_str(), x, fn);
    }
};

// Returns an empty string when the spans agree field by field, otherwise one "got ..., expected
// ..." line per differing field; both visits are of the same type, so the two lists have the same
// length.
std::string spanDifferences(const model::TySpan& got, const model::TySpan& expected) {
    FieldList a, b;
    model::visitSpan(a, got);
    model::visitSpan(b, expected);
    std::string out;
    for (std::size_t k = 0; k < a.items.size(); ++k)
        if (a.items[k] != b.items[k]) out += "  got " + a.items[k] + ", expected " + b.items[k] + "\n";
    return out;
}

// Writes the lines as a release 1.9 file, converts it in place with the source as its own target,
// and reads it back. The result is indexed from 1, so two lines give a vector of size 3.
std::vector<model::TyLine> convertOne(const std::vector<release19::Line>& lines, Flavour f) {
    TempDir dir;
    writeBytes(dir / "a.ksr", release19::lineFile(lines));
    FileResult r = ConvertLineFile(dir / "a.ksr", dir / "a.ksr", f);
    EXPECT_EQ(r.outcome, Outcome::Converted) << r.text();
    return model::ReadLineFile(dir / "a.ksr");
}

}  // namespace

TEST(ConvertLine, OneLineFileHasTheCurrentLayoutsLength) {
    // Worked length for n = 3: 4 + 4121 + 3 × 1561 = 8808 bytes; 255 spans gives the largest
    // accepted count.
    for (int n : {1, 3, 255}) {
        TempDir dir;
        writeBytes(dir / "a.ksr", release19::lineFile({sampleLine(n)}));
        FileResult r = ConvertLineFile(dir / "a.ksr", dir / "a.ksr", Flavour::Release193);
        ASSERT_EQ(r.outcome, Outcome::Converted) << r.text();
        EXPECT_EQ(fs::file_size(dir / "a.ksr"), 4u + 4121u + std::uintmax_t(n) * 1561u);
        EXPECT_EQ(r.text(), "a.ksr: converted, 1 line");
    }
}

// Every field lands in its place; only the rules of each flavour change values.
struct FlavourCase {
    // The flavour to convert with, and what it must produce: the Tzv for a stored clearness of 2,
    // and the UseSea value.
    Flavour flavour;
    std::int32_t tzvOfClearness2;
    std::uint8_t useSea;
};
class ConvertFields : public testing::TestWithParam<FlavourCase> {};

TEST_P(ConvertFields, EveryFieldLandsInItsPlace) {
    const FlavourCase c = GetParam();
    const release19::Line in = sampleLine(3);
    // A second line after the sampled one checks that the line records that follow are also read
    // at the right place.
    const auto lines = convertOne({in, sampleLine(1)}, c.flavour);
    ASSERT_EQ(lines.size(), 3u);
    const model::TyLine& l = lines[1];

    EXPECT_EQ(l.NameFrom, "ПС Северная");
    EXPECT_EQ(l.NameTo, "ПС Заречная");
    EXPECT_EQ(l.LineNo, 117);
    EXPECT_EQ(l.Reserved56, 5);
    EXPECT_EQ(l.Reserved60, 6);
    EXPECT_EQ(l.UIndex, 4);
    EXPECT_EQ(l.CableDDTN, 600);
    EXPECT_EQ(l.CableADTN, 700);
    ASSERT_EQ(l.SpanCount, 3);
    EXPECT_EQ(l.Switch1, in.l.Switch1);
    EXPECT_EQ(l.Switch2, in.l.Switch2);
    EXPECT_EQ(l.Disconnector1, in.l.Disconnector1);
    EXPECT_EQ(l.Disconnector2, in.l.Disconnector2);
    EXPECT_EQ(l.Minelayer1, in.l.Minelayer1);
    EXPECT_EQ(l.Minelayer2, in.l.Minelayer2);
    EXPECT_EQ(l.Transformer1, in.l.Transformer1);
    EXPECT_EQ(l.Transformer2, in.l.Transformer2);
    // Buses: copied, with TMax by the whole mark.
    const std::pair<const model::TyConductor*, float> buses[] = {
        {&l.Bus1, 80}, {&l.Bus2, 90}, {&l.Bus3, 90}, {&l.Bus4, 90}};
    const model::TyConductor* old[] = {&in.l.Bus1, &in.l.Bus2, &in.l.Bus3, &in.l.Bus4};
    for (int k = 0; k < 4; ++k) {
        model::TyConductor expected = *old[k];
        expected.TMax = buses[k].second;
        EXPECT_EQ(*buses[k].first, expected) << "bus " << k + 1;
    }
    EXPECT_EQ(l.CountWireInBus1, 2);
    EXPECT_EQ(l.CountWireInBus2, 3);
    // Buses 3 and 4 come out with one wire each, although sampleLine sets counts only for buses 1
    // and 2.
    EXPECT_EQ(l.CountWireInBus3, 1);
    EXPECT_EQ(l.CountWireInBus4, 1);

    for (int j = 1; j <= 3; ++j) {
        const release19::Slot& slot = in.spanSlots[std::size_t(j - 1)];
        // Lpr is 250 + j and the first profile point is at 70, never half the length, so HseaMid
        // and Zem stay unchanged here.
        model::TySpan expected = slot.s;  // the shared fields unchanged, then the rules:
        expected.Pr.TMax = 90;
        for (int k = 1; k <= 3; ++k) expected.Prep[k] = slot.obstacles[std::size_t(k - 1)];
        expected.PrepCount = 3;
        expected.Tzv = c.tzvOfClearness2;
        // All ten measurement slots get the flavour's Tzv, including slots 3 to 10, which have no
        // measurement and otherwise keep default values.
        for (int k = 1; k <= 10; ++k) {
            if (k <= 2) expected.Zam[k] = slot.measurements[std::size_t(k - 1)];
            expected.Zam[k].Tzv = c.tzvOfClearness2;
        }
        expected.UseSea = c.useSea;
        EXPECT_EQ(spanDifferences(l.Spans[std::size_t(j)], expected), "") << "span " << j;
    }
    EXPECT_EQ(lines[2].SpanCount, 1);
    EXPECT_EQ(lines[2].Spans[1].Nop1, "1");
}

INSTANTIATE_TEST_SUITE_P(Flavours, ConvertFields,
                         testing::Values(FlavourCase{Flavour::Release192, 2, 0},
                                         FlavourCase{Flavour::Release193, 1, 1}));

TEST(ConvertLine, AirClearnessByFlavour) {
    struct Case {
        Flavour f;
        std::int32_t old, expected;
    } cases[] = {{Flavour::Release193, 3, 2},
                 {Flavour::Release192, 3, 3},
                 {Flavour::Release193, 1, 0},
                 {Flavour::Release193, 4, 3},
                 {Flavour::Release192, 0, 0}};
    for (const Case& c : cases) {
        release19::Line line = sampleLine(1);
        line.spanSlots[0].clearness = c.old;
        const auto lines = convertOne({line}, c.f);
        const model::TySpan& s = lines[1].Spans[1];
        EXPECT_EQ(s.Tzv, c.expected) << flavourText(c.f) << " from " << c.old;
        for (int k = 1; k <= 10; ++k) EXPECT_EQ(s.Zam[k].Tzv, c.expected) << "measurement " << k;
    }
}

TEST(ConvertLine, MidSpanProfilePointBecomesHseaMidOnlyOnExactEquality) {
    struct Case {
        Flavour f;
        float x1;
        bool moved;
    } cases[] = {{Flavour::Release193, 60, true},
                 {Flavour::Release192, 60, false},
                 {Flavour::Release193, 60.00001f, false},
                 {Flavour::Release193, 59.99999f, false}};
    for (const Case& c : cases) {
        release19::Line line = sampleLine(1);
        model::TySpan& s = line.spanSlots[0].s;
        s.Lpr = 120;
        s.HseaMid = 149.5f;
        // Points 2 to 10 are at 20 to 100 with heights 142 to 150, so a shift by one place is
        // visible at every index.
        for (int k = 1; k <= 10; ++k) s.Zem[k] = {140.0f + float(k), 10.0f * float(k)};
        s.Zem[1] = {150.5f, c.x1};
        const model::TySpan out = convertOne({line}, c.f)[1].Spans[1];
        const std::string what = std::string(flavourText(c.f)) + " first point at " + std::to_string(c.x1);
        // When moved, the first point's height becomes HseaMid, the other nine points move up one
        // place, and the last slot is left empty.
        if (c.moved) {
            EXPECT_EQ(out.HseaMid, 150.5f) << what;
            for (int k = 1; k <= 9; ++k) EXPECT_EQ(out.Zem[k], s.Zem[k + 1]) << what << ", point " << k;
            EXPECT_EQ(out.Zem[10], model::ZemPoint{}) << what;
        } else {
            EXPECT_EQ(out.HseaMid, 149.5f) << what;
            for (int k = 1; k <= 10; ++k) EXPECT_EQ(out.Zem[k], s.Zem[k]) << what << ", point " << k;
        }
    }
}

TEST(ConvertLine, ZeroLengthSpanWithoutProfileKeepsItsHseaMid) {
    release19::Line line = sampleLine(1);
    model::TySpan& s = line.spanSlots[0].s;
    // With length 0, half the length is 0 and every zeroed profile point sits at 0, yet HseaMid
    // must not be replaced.
    s.Lpr = 0;
    s.Zem = {};
    s.HseaMid = 149.5f;
    EXPECT_EQ(convertOne({line}, Flavour::Release193)[1].Spans[1].HseaMid, 149.5f);
}

TEST(ConvertTMax, SpanBusAndCatalogueRules) {
    struct Case {
        const char* mark;
        float span, wholeMark;
    } cases[] = {{"М", 80, 80}, {"МГ", 80, 90}, {"ММ", 80, 90}, {"АС", 90, 90},
                 {"А", 90, 90}, {"", 90, 90},   {"M", 90, 90},  {"АМ", 90, 90}};  // "M" is Latin
    for (const Case& c : cases) {
        release19::Line line = sampleLine(1);
        line.spanSlots[0].s.Pr.Mark = c.mark;
        line.l.Bus3.Mark = c.mark;
        const model::TyLine l = convertOne({line}, Flavour::Release193)[1];
        EXPECT_EQ(l.Spans[1].Pr.TMax, c.span) << c.mark;
        EXPECT_EQ(l.Bus3.TMax, c.wholeMark) << c.mark;

        TempDir dir;
        // The catalogue path uses the whole-mark rule, like the buses.
        writeBytes(dir / "glld.cat", release19::catalogue({conductor(c.mark, 95)}, 3));
        ASSERT_EQ(ConvertCatalogue(dir / "glld.cat").outcome, Outcome::Converted);
        const auto cat = catalogs::parseConductorCatalog(readBytes(dir / "glld.cat"), "glld.cat");
        EXPECT_EQ(cat.Cat[1].TMax, c.wholeMark) << c.mark;
    }
}

TEST(ConvertLine, ObstaclesAndMeasurementsBeyondTenAreDropped) {
    struct Case {
        int stored, count;
        std::int32_t storedCount, expectedCount;
    } cases[] = {{14, 14, 14, 10}, {30, 30, 30, 10}, {7, 7, 7, 7}, {0, 0, 0, 0}, {2, 2, -3, 0}};
    for (const Case& c : cases) {
        release19::Line line = sampleLine(1);
        release19::Slot& slot = line.spanSlots[0];
        slot.obstacles.clear();
        for (int k = 1; k <= c.stored; ++k) slot.obstacles.push_back({float(k), 1, 2, 3, 4, k % 13});
        slot.prepCount = c.storedCount;
        slot.measurements.clear();
        // Fifty measurements are stored in every case; only the first ten survive, in their
        // original order.
        for (int k = 1; k <= 50; ++k) slot.measurements.push_back({0, 45000.0 + k, float(k)});
        const model::TySpan s = convertOne({line}, Flavour::Release193)[1].Spans[1];
        EXPECT_EQ(s.PrepCount, c.expectedCount) << c.storedCount;
        for (int k = 1; k <= std::min(c.stored, 10); ++k) EXPECT_EQ(s.Prep[k].Lprep, float(k));
        for (int k = 1; k <= 10; ++k) EXPECT_EQ(s.Zam[k].DateTime, 45000.0 + k);
    }
}

TEST(ConvertLine, SpanCountOutsideTheSlotsRefusesTheFileNamingTheLine) {
    // Counts outside 1..255, including 70000, which is larger than any 16-bit value, all fail the
    // whole file.
    for (std::int32_t bad : {0, -1, 256, 70000}) {
        TempDir dir;
        release19::Line second = sampleLine(1);
        second.l.SpanCount = bad;
        const auto bytes = release19::lineFile({sampleLine(2), second, sampleLine(1)});
        writeBytes(dir / "a.ksr", bytes);
        FileResult r = ConvertLineFile(dir / "a.ksr", dir / "a.ksr", Flavour::Release193);
        EXPECT_EQ(r.outcome, Outcome::Failed);
        EXPECT_NE(
            r.text().find("a.ksr: failed: line 2: offset 73: SpanCount " + std::to_string(bad) + " is outside 1..255"),
            std::string::npos)
            << r.text();
        // A failure leaves the original bytes unchanged and no temporary file in the folder: one
        // entry remains.
        EXPECT_EQ(readBytes(dir / "a.ksr"), bytes);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1) << "temporary left";
    }
}

TEST(ConvertLine, DamagedTextOfAUsedSlotFailsAndAnUnusedSlotIsNotRead) {
    TempDir dir;
    auto bytes = release19::lineFile({sampleLine(2), sampleLine(3)});
    // Line 2, span 2: Nop1 claims 9 characters in a field of 5.
    bytes.at(4 + release19::kLineSize + 77 + release19::kSlotSize) = 9;
    writeBytes(dir / "a.ksr", bytes);
    FileResult r = ConvertLineFile(dir / "a.ksr", dir / "a.ksr", Flavour::Release192);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_NE(r.reason.find("line 2: span 2: offset 3849: Nop1: text length 9 exceeds its field of 5"),
              std::string::npos)
        << r.reason;
    EXPECT_EQ(readBytes(dir / "a.ksr"), bytes);
    // The same damage in slot 4 of a line of 3 spans is outside the line and not read.
    bytes.at(4 + release19::kLineSize + 77 + release19::kSlotSize) = 1;
    // The damage is moved to the fourth slot while the line uses only three spans; slots past
    // SpanCount are not parsed, so the file converts.
    bytes.at(4 + release19::kLineSize + 77 + 3 * release19::kSlotSize) = 9;
    writeBytes(dir / "a.ksr", bytes);
    EXPECT_EQ(ConvertLineFile(dir / "a.ksr", dir / "a.ksr", Flavour::Release192).outcome, Outcome::Converted);
}

// A folder of mixed files: what converts, what is left alone and why.
TEST(ConvertFolder, ConvertsReleaseOneNineFilesAndLeavesOthersUntouched) {
    TempDir dir;
    const auto old = release19::lineFile({sampleLine(2)});
    writeBytes(dir / "a.ksr", old);
    // Results come in byte order of names, so "B.KSR" sorts before "a.ksr"; the suffix match
    // ignores case.
    writeBytes(dir / "B.KSR", release19::lineFile({sampleLine(1), sampleLine(1)}));
    model::LineSet current;
    current.Now = [] { return 45000.0; };
    model::AddLine(current);
    model::WriteLineFile(dir / "current.ksr", current);
    // 5686 bytes equals the current layout's 4 + 4121 + 1 × 1561, which is not 4 plus a multiple
    // of 965965, so this file is skipped.
    const auto currentBytes = readBytes(dir / "current.ksr");
    auto cut = old;
    // Half of the 4 + 965965 = 965969-byte file, rounded down, gives 482984 bytes, the length
    // quoted in the skip message.
    cut.resize(old.size() / 2);
    writeBytes(dir / "cut.ksr", cut);
    auto miscounted = old;
    // The leading count says 2 while the length holds exactly one line record.
    miscounted[0] = 2;
    writeBytes(dir / "miscounted.ksr", miscounted);
    // Neither notes.txt nor the folder x.ksr.d ends in .ksr, so neither is listed; the inner file
    // is not visited because the folder is not searched recursively.
    writeBytes(dir / "notes.txt", old);
    fs::create_directories(dir / "x.ksr.d");
    writeBytes(dir / "x.ksr.d" / "inner.ksr", old);
    // A folder whose name ends in .ksr is listed as skipped rather than ignored.
    fs::create_directories(dir / "folder.ksr");

    std::vector<std::string> heard;
    // The callback is expected to hear each result as it is produced, in the same order as the
    // returned list.
    const auto results = ConvertFolder(dir.path, {}, [&](const FileResult& r) { heard.push_back(r.text()); });
    std::vector<std::string> lines;
    for (const auto& r : results) lines.push_back(r.text());
    EXPECT_EQ(heard, lines);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "B.KSR: converted, 2 lines");
    EXPECT_EQ(lines[1], "a.ksr: converted, 1 line");
    EXPECT_EQ(lines[2],
              "current.ksr: skipped: 5686 bytes is not the length of a release 1.9 line file (4 + N × "
              "965965 bytes); already converted, or another file");
    EXPECT_EQ(lines[3].rfind("cut.ksr: skipped: 482984 bytes is not the length", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "folder.ksr: skipped: not a regular file");
    EXPECT_EQ(lines[5],
              "miscounted.ksr: skipped: its line count 2 does not match its length of 1 release 1.9 line "
              "records");
    EXPECT_FALSE(anyFailed(results));

    // One line plus the unused slot 0 gives 2; the two-line file gives 3.
    EXPECT_EQ(model::ReadLineFile(dir / "a.ksr").size(), 2u);
    EXPECT_EQ(model::ReadLineFile(dir / "B.KSR").size(), 3u);
    EXPECT_EQ(readBytes(dir / "current.ksr"), currentBytes);
    EXPECT_EQ(readBytes(dir / "cut.ksr"), cut);
    EXPECT_EQ(readBytes(dir / "miscounted.ksr"), miscounted);
    EXPECT_EQ(readBytes(dir / "notes.txt"), old);
    EXPECT_EQ(readBytes(dir / "x.ksr.d" / "inner.ksr"), old);

    // A second run finds nothing left to convert.
    for (const auto& r : ConvertFolder(dir.path, {})) EXPECT_NE(r.outcome, Outcome::Converted) << r.text();
}

TEST(ConvertFolder, SuffixNewWritesBesideTheSourceAndNeverConvertsItsOwnOutput) {
    TempDir dir;
    const auto a = release19::lineFile({sampleLine(2)});
    const auto b = release19::lineFile({sampleLine(1)});
    writeBytes(dir / "a.ksr", a);
    writeBytes(dir / "b.ksr.ksr", b);
    writeBytes(dir / "C.Ksr", b);
    // Options are flavour, then suffixNew; the outputs written during the run are not enumerated
    // as inputs.
    const auto results = ConvertFolder(dir.path, {Flavour::Release192, true});
    ASSERT_EQ(results.size(), 3u);  // the three files written are not in the list
    EXPECT_EQ(results[0].text(), "C.Ksr: converted to C_new.ksr, 1 line");
    EXPECT_EQ(results[1].text(), "a.ksr: converted to a_new.ksr, 1 line");
    // Only the final ".ksr" is replaced, so "b.ksr.ksr" becomes "b.ksr_new.ksr", and "C.Ksr"
    // becomes "C_new.ksr" with the suffix written in lower case.
    EXPECT_EQ(results[2].text(), "b.ksr.ksr: converted to b.ksr_new.ksr, 1 line");
    EXPECT_EQ(readBytes(dir / "a.ksr"), a);
    EXPECT_EQ(readBytes(dir / "b.ksr.ksr"), b);
    EXPECT_EQ(model::ReadLineFile(dir / "a_new.ksr")[1].Spans[2].Nop1, "2");
    EXPECT_TRUE(fs::exists(dir / "b.ksr_new.ksr"));
    EXPECT_TRUE(fs::exists(dir / "C_new.ksr"));

    // Run again: the sources convert afresh, their outputs are skipped, nothing fails.
    const auto again = ConvertFolder(dir.path, {Flavour::Release192, true});
    // The three sources convert again, writing over their own earlier outputs, and the three
    // outputs are skipped because they already have the current length.
    EXPECT_EQ(again.size(), 6u);
    EXPECT_FALSE(anyFailed(again));
    EXPECT_FALSE(fs::exists(dir / "a_new_new.ksr"));
}

TEST(ConvertFolder, SuffixNewNeverWritesOverAReleaseOneNineFileOrItsOwnOutput) {
    TempDir dir;
    const auto a = release19::lineFile({sampleLine(2)});
    const auto anew = release19::lineFile({sampleLine(3)});
    writeBytes(dir / "a.ksr", a);
    writeBytes(dir / "a_new.ksr", anew);
    writeBytes(dir / "b.KSR", a);
    writeBytes(dir / "b.ksr", a);
    // a_new.ksr is itself an old file, so a.ksr must not replace it; a_new.ksr then converts
    // normally. "b.KSR" sorts first and claims b_new.ksr, so "b.ksr" is refused.
    const auto results = ConvertFolder(dir.path, {Flavour::Release193, true});
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].text(),
              "a.ksr: failed: not converted: a_new.ksr is a release 1.9 file of this folder and would be lost");
    EXPECT_EQ(results[1].text(), "a_new.ksr: converted to a_new_new.ksr, 1 line");
    EXPECT_EQ(results[2].text(), "b.KSR: converted to b_new.ksr, 1 line");
    EXPECT_EQ(results[3].text(), "b.ksr: failed: not converted: b_new.ksr was written by this run from another file");
    EXPECT_TRUE(anyFailed(results));
    EXPECT_EQ(readBytes(dir / "a_new.ksr"), anew);
    EXPECT_EQ(readBytes(dir / "a.ksr"), a);
}

TEST(ConvertFolder, AFailureInTheMiddleKeepsTheOldFileAndTheRunGoesOn) {
    TempDir dir;
    release19::Line bad = sampleLine(1);
    // 300 is above the 255 limit, so the second line makes a.ksr fail after its first line has
    // already been read.
    bad.l.SpanCount = 300;
    const auto broken = release19::lineFile({sampleLine(1), bad});
    writeBytes(dir / "a.ksr", broken);
    writeBytes(dir / "b.ksr", release19::lineFile({sampleLine(1)}));
    const auto results = ConvertFolder(dir.path, {});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].outcome, Outcome::Failed);
    EXPECT_EQ(results[1].outcome, Outcome::Converted);
    EXPECT_TRUE(anyFailed(results));
    EXPECT_EQ(readBytes(dir / "a.ksr"), broken);
    // Default options write no backup copy, so only the two source files remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2) << "temporary left";
}

TEST(ConvertFolder, MissingFolderIsAnError) {
    TempDir dir;
    EXPECT_THROW(ConvertFolder(dir / "none", {}), model::FileError);
}

TEST(ConvertFolder, TargetNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.ksr", "a_new.ksr"}, {"A.KSR", "A_new.ksr"}, {"a.ksr.ksr", "a.ksr_new.ksr"}, {".ksr", "_new.ksr"}};
    for (const auto& [from, to] : cases) {
        EXPECT_TRUE(isLineFileName(from)) << from;
        EXPECT_EQ(targetName(from, true), to);
        EXPECT_EQ(targetName(from, false), from);
    }
    // A line file's name must end in ".ksr" with at least nothing before it; a longer suffix, a
    // missing dot or a bare "ksr" does not count.
    for (const char* name : {"a.ksr.d", "aksr", "a.ksrx", "ksr", ""}) EXPECT_FALSE(isLineFileName(name)) << name;
}

// Catalogue lengths: the entries alone, with the breaking forces, with all three tables.
TEST(ConvertCatalogue, TablesPresentAreCopiedAndMissingOnesWrittenAsZeros) {
    const std::vector<model::TyConductor> entries = {conductor("АС", 95), conductor("М", 50), conductor("МГ", 35)};
    // Zero, one or three trailing tables: with one, only the breaking forces are present and the
    // two section tables come out as zeros.
    for (int tables : {0, 1, 3}) {
        TempDir dir;
        writeBytes(dir / "glld.cat", release19::catalogue(entries, tables));
        FileResult r = ConvertCatalogue(dir / "glld.cat");
        ASSERT_EQ(r.outcome, Outcome::Converted) << r.text();
        EXPECT_EQ(r.text(), (dir / "glld.cat").string() + ": converted, 3 conductors");
        const auto bytes = readBytes(dir / "glld.cat");
        // The three tables always take 3 × 1020 bytes, so three entries give 1 + 201 + 3060 = 3262
        // bytes whatever was present in the old file.
        EXPECT_EQ(bytes.size(), 1u + 3 * 67 + 3 * 1020);
        const auto cat = catalogs::parseConductorCatalog(bytes, "glld.cat");
        ASSERT_EQ(cat.CatCount, 3);
        for (int j = 1; j <= 3; ++j) {
            model::TyConductor expected = entries[std::size_t(j - 1)];
            expected.AlfaR = catalogs::kLoadedAlfaR;  // the loader sets it; the file keeps the old one
            // The second entry, "М", gets 80; "АС" and "МГ" get 90 by the whole-mark rule.
            expected.TMax = j == 2 ? 80 : 90;
            EXPECT_EQ(cat.Cat[j], expected) << "entry " << j;
        }
        for (int j : {1, 3, 255}) {
            // The writer fills the tables with 1000 + j, 2000 + j and 3000 + j; slots 1, 3 and 255
            // check the start, an inner slot and the last index.
            EXPECT_EQ(cat.CatFrz[j], tables >= 1 ? float(1000 + j) : 0.0f) << tables;
            EXPECT_EQ(cat.CatSAl[j], tables == 3 ? float(2000 + j) : 0.0f) << tables;
            EXPECT_EQ(cat.CatSSt[j], tables == 3 ? float(3000 + j) : 0.0f) << tables;
        }
    }
}

TEST(ConvertCatalogue, TheOldAlfaRIsKeptInTheFile) {
    TempDir dir;
    writeBytes(dir / "glld.cat", release19::catalogue({conductor("АС", 95)}, 1));
    ASSERT_EQ(ConvertCatalogue(dir / "glld.cat").outcome, Outcome::Converted);
    const auto bytes = readBytes(dir / "glld.cat");
    float alfa;
    // Reads the four bytes 51 bytes into the first entry, past the leading byte, and requires them
    // to still hold the 0.0041 set by conductor().
    std::memcpy(&alfa, bytes.data() + 1 + 51, 4);
    EXPECT_EQ(alfa, 0.0041f);
}

TEST(ConvertCatalogue, AnyOtherLengthIsLeftUntouched) {
    const std::vector<model::TyConductor> two = {conductor("АС", 95), conductor("А", 50)};
    catalogs::ConductorCatalog current;
    current.CatCount = 2;
    current.Cat[1] = two[0];
    current.Cat[2] = two[1];
    std::vector<std::vector<std::uint8_t>> files = {
        catalogs::serializeConductorCatalog(current),  // already converted
        {},                                            // empty
    };
    // One extra byte, 4000 extra bytes, and exactly 2040, the size of two 1020-byte tables, are
    // all refused, while zero, one or three tables convert in the previous test.
    for (std::size_t extra : {1u, 2040u, 4000u}) {
        auto b = release19::catalogue(two, 0);
        b.resize(b.size() + extra, 0);
        files.push_back(b);
    }
    auto cut = release19::catalogue(two, 0);
    cut.pop_back();
    files.push_back(cut);
    // A 30000-byte file of zeros is longer than any old catalogue accepted here.
    files.push_back(std::vector<std::uint8_t>(30000, 0));  // longer than any old catalogue
    for (const auto& f : files) {
        TempDir dir;
        writeBytes(dir / "glld.cat", f);
        FileResult r = ConvertCatalogue(dir / "glld.cat");
        EXPECT_EQ(r.outcome, Outcome::Skipped) << f.size();
        // Every skip reason quotes the length, and the file is left byte-for-byte unchanged.
        EXPECT_NE(r.reason.find("bytes is"), std::string::npos) << r.reason;
        EXPECT_EQ(readBytes(dir / "glld.cat"), f);
    }
}

TEST(ConvertCatalogue, MissingFileFails) {
    TempDir dir;
    FileResult r = ConvertCatalogue(dir / "none.cat");
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_NE(r.reason.find("cannot open"), std::string::npos) << r.reason;
    // A missing catalogue fails with "cannot open" and no file is created in its place.
    EXPECT_FALSE(fs::exists(dir / "none.cat"));
}
