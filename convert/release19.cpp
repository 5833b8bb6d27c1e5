#include "convert/release19.h"

#include <algorithm>
#include <cstring>

#include "model/bytes.h"
#include "model/record_fields.h"
#include "model/record_io.h"

namespace convert {

using model::ByteReader;

namespace {

// Reads a record by the current field list, leaving out one field: the release 1.9
// conductor is TyConductor without its last field TMax, its measurement TyZam without
// its first field Tzv. The other old sub-records (obstacle, profile point) are unchanged.
struct OldReader {
    ByteReader& r;
    const char* omitted = "";

    bool kept(const char* name) const { return std::strcmp(name, omitted) != 0; }
    void str(const char* name, std::string& s, int n) {
        if (kept(name)) s = r.sstr(n, name);
    }
    void num(const char* name, std::int32_t& x) {
        if (kept(name)) x = r.i32(name);
    }
    void num(const char* name, float& x) {
        if (kept(name)) x = r.f32(name);
    }
    void num(const char* name, double& x) {
        if (kept(name)) x = r.f64(name);
    }
};

void readOldConductor(ByteReader& r, model::TyConductor& c) {
    OldReader v{r, "TMax"};
    model::visitConductor(v, c);
}

void readOldMeasurement(ByteReader& r, model::TyZam& z) {
    OldReader v{r, "Tzv"};
    model::visitZam(v, z);
}

template <class T, int Lo, int Hi>
void readF32s(ByteReader& r, model::Arr<T, Lo, Hi>& a, int from, const char* name) {
    for (int k = from; k <= Hi; ++k) a[k] = r.f32(name);
}

constexpr std::string_view kCopperLetter = "М";  // Cyrillic Em

model::TySpan readSlot(ByteReader& r, Flavour flavour) {
    model::TySpan s;
    s.Nop1 = r.sstr(model::kNopLen, "Nop1");
    s.Nop2 = r.sstr(model::kNopLen, "Nop2");
    s.Comm = r.sstr(model::kCommLen, "Comm");
    s.Mpr = r.i32("Mpr");
    readOldConductor(r, s.Pr);
    s.Pr.TMax = spanTMax(s.Pr.Mark);
    s.Si = r.f32("Si");
    s.Tv = r.f32("Tv");
    s.V = r.f32("V");
    s.Bg = r.f32("Bg");
    s.Reserved200 = r.f32("Reserved200");
    readF32s(r, s.ReservedT, 1, "ReservedT");
    s.RegG = r.i32("RegG");
    s.RegV = r.i32("RegV");
    r.bytes(s.Reserved228.data(), s.Reserved228.size(), "Reserved228");
    // Element 0 of the anchor-section tables is not carried over.
    r.skip(4, "AprNop[0]");
    for (int k = 1; k <= 20; ++k) s.AprNop[k] = r.i32("AprNop");
    r.skip(4, "AprL[0]");
    readF32s(r, s.AprL, 1, "AprL");
    r.skip(4, "AprH[0]");
    readF32s(r, s.AprH, 1, "AprH");
    OldReader all{r};
    for (auto& p : s.Prep) model::visitPrep(all, p);
    r.skip(std::size_t(kOldObstacles - model::kMaxPrep) * model::kPrepSize, "obstacles 11..30");
    // Obstacle loops run 1..PrepCount over ten slots; a damaged negative count means none.
    s.PrepCount = std::clamp(r.i32("PrepCount"), 0, model::kMaxPrep);
    for (auto& p : s.Zem) model::visitZemPoint(all, p);
    s.Lpr = r.f32("Lpr");
    s.Dh = r.f32("Dh");
    s.Lapr = r.f32("Lapr");
    s.H1 = r.f32("H1");
    s.H2 = r.f32("H2");
    s.Hpr1 = r.f32("Hpr1");
    s.Hpr2 = r.f32("Hpr2");
    s.AngP = r.f32("AngP");
    s.Fi = r.f32("Fi");
    s.Frz = r.f32("Frz");
    r.skip(8, "unused");
    s.HseaMid = r.f32("HseaMid");
    r.skip(4, "unused");
    s.Tvv = r.f32("Tvv");
    s.Vv = r.f32("Vv");
    s.Alfv = r.f32("Alfv");
    s.Iv = r.f32("Iv");
    s.Bgv = r.f32("Bgv");
    s.Gamma = r.f32("Gamma");
    const std::int32_t clearness = r.i32("air clearness");
    s.TM = r.i32("TM");
    s.RU = r.i32("RU");
    for (auto& z : s.Zam) readOldMeasurement(r, z);
    r.skip(std::size_t(kOldMeasurements - 10) * 44, "measurements 11..50");
    for (auto& x : s.Reserved1380) x = r.i32("Reserved1380");
    r.skip(136, "unused");

    if (flavour == Flavour::Release193) {
        // 1..4 then, 0..3 now; C++20 makes the wrap of a damaged INT32_MIN defined.
        s.Tzv = static_cast<std::int32_t>(std::int64_t(clearness) - 1);
        // The height at mid-span was kept as a profile point exactly in the middle. An empty
        // first point of a zero-length span is no such point.
        if (s.Zem[1].X > 0.001f && s.Zem[1].X == s.Lpr / 2) {
            s.HseaMid = s.Zem[1].H;
            for (int k = 1; k < 10; ++k) s.Zem[k] = s.Zem[k + 1];
            s.Zem[10] = {};  // moved to 9; keeping it would list the last point twice
        }
        s.UseSea = 1;
    } else {
        s.Tzv = clearness;
        s.UseSea = 0;
    }
    for (auto& z : s.Zam) z.Tzv = s.Tzv;
    return s;
}

}  // namespace

std::optional<Flavour> parseFlavour(std::string_view text) {
    if (text == "1.9.2") return Flavour::Release192;
    if (text == "1.9.3") return Flavour::Release193;
    return std::nullopt;
}

const char* flavourText(Flavour f) { return f == Flavour::Release192 ? "1.9.2" : "1.9.3"; }

std::uint64_t oldLineRecordsForSize(std::uint64_t size) {
    if (size < 4 || (size - 4) % kOldLineSize != 0) return 0;
    return (size - 4) / kOldLineSize;
}

bool isOldCatalogueSize(std::uint64_t size, int count) {
    if (count < 0 || count > catalogs::kMaxCat) return false;
    const std::uint64_t entries = 1 + std::uint64_t(count) * kOldConductorSize;
    return size == entries || size == entries + catalogs::kCatTableBytes ||
           size == entries + 3 * catalogs::kCatTableBytes;
}

float spanTMax(std::string_view mark) { return mark.starts_with(kCopperLetter) ? 80.0f : 90.0f; }
float wholeMarkTMax(std::string_view mark) { return mark == kCopperLetter ? 80.0f : 90.0f; }

model::TyLine convertLineRecord(std::span<const std::uint8_t> record, int lineNo, Flavour flavour) {
    ByteReader r(record, "line " + std::to_string(lineNo));
    if (record.size() != kOldLineSize)
        r.fail("a release 1.9 line record is " + std::to_string(kOldLineSize) + " bytes, not " +
               std::to_string(record.size()));
    model::TyLine l;
    model::readLineHeader(r, l);
    if (l.SpanCount < 1 || l.SpanCount > kOldSlots)
        r.fail("SpanCount " + std::to_string(l.SpanCount) + " is outside 1..255, the span slots of the line", 73);
    // Slots past SpanCount are not converted, so whatever they hold cannot refuse the file.
    l.Spans.resize(std::size_t(l.SpanCount) + 1);
    for (int j = 1; j <= l.SpanCount; ++j) {
        r.setContext("span " + std::to_string(j));
        l.Spans[std::size_t(j)] = readSlot(r, flavour);
    }
    r.setContext("");
    r.skip(std::size_t(kOldSlots - l.SpanCount) * kOldSlotSize, "unused span slots");
    for (model::TyKO* k : {&l.Switch1, &l.Switch2, &l.Disconnector1, &l.Disconnector2, &l.Minelayer1, &l.Minelayer2,
                           &l.Transformer1, &l.Transformer2})
        model::readKO(r, *k);
    for (model::TyConductor* b : {&l.Bus1, &l.Bus2, &l.Bus3, &l.Bus4}) {
        readOldConductor(r, *b);
        b->TMax = wholeMarkTMax(b->Mark);
    }
    l.CountWireInBus1 = r.i32("CountWireInBus1");
    l.CountWireInBus2 = r.i32("CountWireInBus2");
    // Release 1.9 had no wire counts for the busbars.
    l.CountWireInBus3 = 1;
    l.CountWireInBus4 = 1;
    r.skip(8, "unused");
    return l;
}

catalogs::ConductorCatalog convertCatalogueImage(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    ByteReader r(bytes, fileName);
    const int n = bytes.empty() ? 0 : bytes[0];
    if (!isOldCatalogueSize(bytes.size(), n))
        r.fail(std::to_string(bytes.size()) + " bytes is not the length of a release 1.9 conductor catalogue of " +
                   std::to_string(n) + " entries (" + std::to_string(1 + n * kOldConductorSize) +
                   " bytes, then optionally 1020 or 3060 bytes of tables)",
               0);
    catalogs::ConductorCatalog c;
    r.skip(1, "CatCount");
    c.CatCount = n;
    for (int j = 1; j <= n; ++j) {
        r.setContext("entry " + std::to_string(j));
        readOldConductor(r, c.Cat[j]);
        c.Cat[j].TMax = wholeMarkTMax(c.Cat[j].Mark);
    }
    r.setContext("");
    // A table the old file did not have stays zero.
    if (r.remaining() > 0)
        for (auto& x : c.CatFrz) x = r.f32("CatFrz");
    if (r.remaining() > 0) {
        for (auto& x : c.CatSAl) x = r.f32("CatSAl");
        for (auto& x : c.CatSSt) x = r.f32("CatSSt");
    }
    return c;
}

}  // namespace convert
