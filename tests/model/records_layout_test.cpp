// The byte images of the records: sizes and the offsets of the fields.
#include <gtest/gtest.h>

#include <cstring>

#include "model/config.h"
#include "model/line_file.h"
#include "model/line_set.h"
#include "model/record_io.h"

using namespace model;

namespace {

// The bytes writeSpan produces for one span, as they stand inside a line block.
std::vector<std::uint8_t> spanImage(const TySpan& s) {
    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    writeSpan(w, s);
    return out;
}

// Reads four bytes low first as a float; at() throws on a short image, so a wrong offset fails the
// test rather than reading past the end.
float f32At(const std::vector<std::uint8_t>& b, std::size_t off) {
    std::uint32_t u = std::uint32_t(b.at(off)) | std::uint32_t(b.at(off + 1)) << 8 |
                      std::uint32_t(b.at(off + 2)) << 16 | std::uint32_t(b.at(off + 3)) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The same little-endian read as f32At, giving a signed 32-bit integer.
std::int32_t i32At(const std::vector<std::uint8_t>& b, std::size_t off) {
    return std::int32_t(std::uint32_t(b.at(off)) | std::uint32_t(b.at(off + 1)) << 8 |
                        std::uint32_t(b.at(off + 2)) << 16 | std::uint32_t(b.at(off + 3)) << 24);
}

}  // namespace

TEST(RecordLayout, ImageSizes) {
    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    writeConductor(w, TyConductor{});
    // A conductor record is 67 bytes, a KO record 470, a span 1561 and a config 812; the line
    // block offsets below are sums of these.
    EXPECT_EQ(out.size(), 67u);
    out.clear();
    writeKO(w, TyKO{});
    EXPECT_EQ(out.size(), 470u);
    EXPECT_EQ(spanImage(TySpan{}).size(), 1561u);
    EXPECT_EQ(serializeConfig(Config{}).size(), 812u);

    LineSet set;
    set.Now = [] { return 46000.0; };
    AddLine(set);
    EXPECT_EQ(serializeLineFile(set).size(), 5686u);  // 4 + 4121 + 1561
    LineSet empty;
    // An empty set is only its four-byte LineCount.
    EXPECT_EQ(serializeLineFile(empty).size(), 4u);
}

TEST(RecordLayout, SpanFieldOffsets) {
    TySpan s;
    s.Nop1 = "12";
    s.Nop2 = "13";
    s.Comm = "x";
    s.Mpr = 3;
    s.Pr.Mark = "АС";
    s.Pr.TMax = 90;
    s.Si = 6.5f;
    s.RegG = 4;
    s.AprNop[0] = 77;
    s.AprL[1] = 250;
    s.AprH[0] = 131;
    s.Prep[1].Lprep = 42;
    s.Prep[2].TPrp = 9;
    s.PrepCount = 2;
    s.Zem[1] = {151, 60};
    s.Lpr = 300;
    s.HseaMid = 140;
    s.Tvv = 25;
    s.Iv = 450;
    s.RU = 2;
    s.Zam[1].DateTime = 46218.5;
    s.Zam[1].Hmid = 12.5f;
    s.Zam[2].Alfw = 45;
    s.Reserved1380[1] = 1;
    s.ZamGab[1] = 13.6f;
    s.ZamL[10] = 175;
    s.ZamHsea[1] = 140.4f;
    s.UseSea = 1;
    auto b = spanImage(s);
    // Strings are a length byte followed by their field: Nop1 with length 2 at 0 and its first
    // character at 1, Nop2's length at 6, Comm's at 12.
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[1], '1');
    EXPECT_EQ(b[6], 2);
    EXPECT_EQ(b[12], 1);
    EXPECT_EQ(i32At(b, 113), 3);
    EXPECT_EQ(b[117], 2);                     // Pr.Mark length
    EXPECT_EQ(b[118], 0xC0);                  // "А" in CP1251
    // The conductor record starts at 117, so TMax at 117 + 63 ends exactly where Si begins at 184.
    EXPECT_FLOAT_EQ(f32At(b, 117 + 63), 90);  // Pr.TMax
    EXPECT_FLOAT_EQ(f32At(b, 184), 6.5f);
    EXPECT_EQ(i32At(b, 220), 4);
    EXPECT_EQ(i32At(b, 232), 77);
    EXPECT_FLOAT_EQ(f32At(b, 316 + 4), 250);
    EXPECT_FLOAT_EQ(f32At(b, 400), 131);
    EXPECT_FLOAT_EQ(f32At(b, 484), 42);
    EXPECT_EQ(i32At(b, 484 + 24 + 20), 9);
    // Ten 24-byte Prep entries from 484, Prep[1] first, end at 724, where PrepCount sits.
    EXPECT_EQ(i32At(b, 724), 2);
    EXPECT_FLOAT_EQ(f32At(b, 728), 151);
    EXPECT_FLOAT_EQ(f32At(b, 732), 60);
    EXPECT_FLOAT_EQ(f32At(b, 808), 300);
    EXPECT_FLOAT_EQ(f32At(b, 856), 140);
    EXPECT_FLOAT_EQ(f32At(b, 864), 25);
    EXPECT_FLOAT_EQ(f32At(b, 876), 450);
    EXPECT_EQ(i32At(b, 896), 2);
    double dt;
    // The date is copied out raw as an 8-byte double, so it is compared exactly.
    std::memcpy(&dt, &b[904], 8);
    EXPECT_EQ(dt, 46218.5);
    EXPECT_FLOAT_EQ(f32At(b, 900 + 24), 12.5f);
    EXPECT_FLOAT_EQ(f32At(b, 900 + 48 + 44), 45);
    EXPECT_EQ(i32At(b, 1380), 1);
    EXPECT_FLOAT_EQ(f32At(b, 1440), 13.6f);
    EXPECT_FLOAT_EQ(f32At(b, 1480 + 36), 175);
    EXPECT_FLOAT_EQ(f32At(b, 1520), 140.4f);
    // UseSea is the last byte, 1560, of the 1561-byte span.
    EXPECT_EQ(b[1560], 1);
}

TEST(RecordLayout, LineBlockOffsets) {
    LineSet set;
    set.Now = [] { return 46000.0; };
    AddLine(set);
    AddSpan(set, 1);  // two spans
    TyLine& l = set.line(1);
    l.NameFrom = "ПС А";
    l.UIndex = 4;
    l.CableADTN = 600;
    l.Switch1.FullName = "В";
    l.Switch1.Inom = 2500;
    l.Switch1.Unom = 110000;
    l.Switch1.DDTN[1] = 3000;
    l.Switch1.ADTN[13] = 2500;
    l.Switch1.KOType = 0;
    l.Transformer2.KOType = 3;
    l.Bus1.Mark = "А";
    l.Bus4.TMax = 70;
    l.CountWireInBus4 = 2;
    auto b = serializeLineFile(set);
    // A block is 77 header bytes, the n spans, eight 470-byte KO records with Switch1 first and
    // Transformer2 eighth, four 67-byte bus conductors from 77 + 8 × 470 = 3837, and four 4-byte
    // counts from 3837 + 4 × 67 = 4105, ending at 4121.
    const std::size_t line = 4, n = 2;
    EXPECT_EQ(i32At(b, 0), 1);
    EXPECT_EQ(b[line + 0], 4);
    // NameFrom's length byte counts encoded characters, 4 for this name; UIndex is a single byte
    // at 64.
    EXPECT_EQ(b[line + 64], 4);
    EXPECT_FLOAT_EQ(f32At(b, line + 69), 600);
    EXPECT_EQ(i32At(b, line + 73), 2);
    const std::size_t sw1 = line + 77 + n * 1561;
    EXPECT_EQ(b[sw1 + 101], 1);  // FullName length
    EXPECT_EQ(i32At(b, sw1 + 357), 2500);
    EXPECT_EQ(i32At(b, sw1 + 361), 110000);
    EXPECT_EQ(i32At(b, sw1 + 365), 3000);
    // ADTN[13] at 417 + 48 = 417 + 12 × 4 puts ADTN[1] at 417; KOType is the record's last byte,
    // 469.
    EXPECT_EQ(i32At(b, sw1 + 417 + 48), 2500);
    EXPECT_EQ(b[sw1 + 469], 0);
    EXPECT_EQ(b[line + 77 + n * 1561 + 7 * 470 + 469], 3);  // Transformer2.KOType
    EXPECT_EQ(b[line + 3837 + n * 1561], 1);                // Bus1.Mark length
    EXPECT_FLOAT_EQ(f32At(b, line + 3837 + n * 1561 + 3 * 67 + 63), 70);
    EXPECT_EQ(i32At(b, line + 4105 + n * 1561 + 12), 2);
    EXPECT_EQ(b.size(), line + 4121 + n * 1561);
}

TEST(RecordLayout, ConfigOffsets) {
    Config c;
    c.FileName = "/x.ksr";
    c.WinLeft = 100;
    c.WinPage = 2;
    c.TDop = 75;
    auto b = serializeConfig(c);
    EXPECT_EQ(b[0], 6);
    EXPECT_EQ(b[256], 8);  // "glld.cat"
    EXPECT_EQ(b[257], 'g');
    EXPECT_EQ(b[512], 7);  // "ksr.rez"
    EXPECT_EQ(i32At(b, 768), 100);
    EXPECT_EQ(i32At(b, 784), 2);
    // Fields not set keep their Config{} defaults, read here at 788 and 796.
    EXPECT_FLOAT_EQ(f32At(b, 788), 90);
    EXPECT_FLOAT_EQ(f32At(b, 796), 80);
    EXPECT_FLOAT_EQ(f32At(b, 808), 75);
    // Parsing the image gives back an equal Config, defaults included.
    EXPECT_EQ(parseConfig(b, "ksr.cfg"), c);
}
