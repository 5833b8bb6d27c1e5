#pragma once
// Writes release 1.9 line files and conductor catalogues from known values, each field at
// its offset in the old layout. Everything the layout leaves unused is filled with 0xEE, so
// a converter that reads an unused area, or an unused span slot, shows it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/records.h"
#include "model/text.h"

namespace release19 {

inline constexpr std::size_t kLineSize = 965965;
inline constexpr std::size_t kSlotSize = 3772;
inline constexpr std::uint8_t kFill = 0xEE;

struct Slot {
    model::TySpan s;                         // fields the slot shares with the current span
    std::vector<model::TyPrep> obstacles;    // up to 30
    std::int32_t prepCount = 0;              // as stored, may exceed 10
    std::int32_t clearness = 1;              // air clearness as stored
    std::vector<model::TyZam> measurements;  // up to 50; their Tzv has no place in the old record
};

struct Line {
    model::TyLine l;              // header, equipment, buses, wire counts of buses 1 and 2
    std::vector<Slot> spanSlots;  // spanSlots 1..size(); l.SpanCount is written as it is
};

class Image {
public:
    explicit Image(std::size_t size) : b(size, kFill) {}
    std::vector<std::uint8_t> b;

    void u8(std::size_t at, std::uint8_t v) { b.at(at) = v; }
    void i32(std::size_t at, std::int32_t v) {
        for (int k = 0; k < 4; ++k) b.at(at + std::size_t(k)) = std::uint8_t(std::uint32_t(v) >> (8 * k));
    }
    void f32(std::size_t at, float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        i32(at, std::int32_t(u));
    }
    void f64(std::size_t at, double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int k = 0; k < 8; ++k) b.at(at + std::size_t(k)) = std::uint8_t(u >> (8 * k));
    }
    // Length byte and characters; the unused tail keeps the fill, as old files kept garbage.
    void sstr(std::size_t at, const std::string& utf8, std::size_t cap) {
        const std::string c = model::utf8ToCp1251(utf8);
        if (c.size() > cap) throw std::logic_error("text too long for its field");
        u8(at, std::uint8_t(c.size()));
        std::memcpy(b.data() + at + 1, c.data(), c.size());
    }
    void conductor63(std::size_t at, const model::TyConductor& c) {
        sstr(at, c.Mark, 30);
        const float v[8] = {c.SAlNom, c.SStNom, c.D, c.DSt, c.R20, c.AlfaR, c.MAl, c.MSt};
        for (int k = 0; k < 8; ++k) f32(at + 31 + 4 * std::size_t(k), v[k]);
    }
    void ko(std::size_t at, const model::TyKO& k) {
        // Zero the string areas first: equipment is copied whole and has no garbage tails.
        std::memset(b.data() + at, 0, 470);
        sstr(at, k.Mark, 100);
        sstr(at + 101, k.FullName, 255);
        i32(at + 357, k.Inom);
        i32(at + 361, k.Unom);
        for (int j = 1; j <= 13; ++j) i32(at + 365 + 4 * std::size_t(j - 1), k.DDTN[j]);
        for (int j = 1; j <= 13; ++j) i32(at + 417 + 4 * std::size_t(j - 1), k.ADTN[j]);
        u8(at + 469, k.KOType);
    }
};

inline void writeSlot(Image& im, std::size_t at, const Slot& slot) {
    const model::TySpan& s = slot.s;
    im.sstr(at + 0, s.Nop1, 5);
    im.sstr(at + 6, s.Nop2, 5);
    im.sstr(at + 12, s.Comm, 100);
    im.i32(at + 113, s.Mpr);
    im.conductor63(at + 117, s.Pr);
    const float f1[5] = {s.Si, s.Tv, s.V, s.Bg, s.Reserved200};
    for (int k = 0; k < 5; ++k) im.f32(at + 180 + 4 * std::size_t(k), f1[k]);
    for (int k = 1; k <= 4; ++k) im.f32(at + 200 + 4 * std::size_t(k - 1), s.ReservedT[k]);
    im.i32(at + 216, s.RegG);
    im.i32(at + 220, s.RegV);
    for (int k = 0; k < 4; ++k) im.u8(at + 224 + std::size_t(k), s.Reserved228[std::size_t(k)]);
    for (int k = 1; k <= 20; ++k) {
        im.i32(at + 228 + 4 * std::size_t(k), s.AprNop[k]);
        im.f32(at + 312 + 4 * std::size_t(k), s.AprL[k]);
        im.f32(at + 396 + 4 * std::size_t(k), s.AprH[k]);
    }
    // Obstacles and measurements 1..10 are converted whether in use or not: zero unless given.
    std::memset(im.b.data() + at + 480, 0, 10 * 24);
    std::memset(im.b.data() + at + 1376, 0, 10 * 44);
    for (std::size_t k = 0; k < slot.obstacles.size(); ++k) {
        const model::TyPrep& p = slot.obstacles[k];
        const std::size_t o = at + 480 + 24 * k;
        im.f32(o, p.Lprep);
        im.f32(o + 4, p.Hprep);
        im.f32(o + 8, p.GabPrep);
        im.f32(o + 12, p.HseaPrep);
        im.f32(o + 16, p.GabZem);
        im.i32(o + 20, p.TPrp);
    }
    im.i32(at + 1200, slot.prepCount);
    for (int k = 1; k <= 10; ++k) {
        im.f32(at + 1204 + 8 * std::size_t(k - 1), s.Zem[k].H);
        im.f32(at + 1208 + 8 * std::size_t(k - 1), s.Zem[k].X);
    }
    const float f2[10] = {s.Lpr, s.Dh, s.Lapr, s.H1, s.H2, s.Hpr1, s.Hpr2, s.AngP, s.Fi, s.Frz};
    for (int k = 0; k < 10; ++k) im.f32(at + 1284 + 4 * std::size_t(k), f2[k]);
    im.f32(at + 1332, s.HseaMid);
    const float f3[6] = {s.Tvv, s.Vv, s.Alfv, s.Iv, s.Bgv, s.Gamma};
    for (int k = 0; k < 6; ++k) im.f32(at + 1340 + 4 * std::size_t(k), f3[k]);
    im.i32(at + 1364, slot.clearness);
    im.i32(at + 1368, s.TM);
    im.i32(at + 1372, s.RU);
    for (std::size_t k = 0; k < slot.measurements.size(); ++k) {
        const model::TyZam& z = slot.measurements[k];
        const std::size_t o = at + 1376 + 44 * k;
        im.f64(o, z.DateTime);
        const float f[9] = {z.Sag, z.Reserved16, z.Reserved20, z.Hmid, z.I, z.Tpr, z.Ta, z.Vw, z.Alfw};
        for (int j = 0; j < 9; ++j) im.f32(o + 8 + 4 * std::size_t(j), f[j]);
    }
    for (int k = 1; k <= 15; ++k) im.i32(at + 3576 + 4 * std::size_t(k - 1), s.Reserved1380[k]);
}

inline std::vector<std::uint8_t> lineRecord(const Line& line) {
    Image im(kLineSize);
    const model::TyLine& l = line.l;
    im.sstr(0, l.NameFrom, 25);
    im.sstr(26, l.NameTo, 25);
    im.i32(52, l.LineNo);
    im.i32(56, l.Reserved56);
    im.i32(60, l.Reserved60);
    im.u8(64, l.UIndex);
    im.f32(65, l.CableDDTN);
    im.f32(69, l.CableADTN);
    im.i32(73, l.SpanCount);
    for (std::size_t j = 0; j < line.spanSlots.size(); ++j) writeSlot(im, 77 + kSlotSize * j, line.spanSlots[j]);
    const model::TyKO* kos[8] = {&l.Switch1,    &l.Switch2,    &l.Disconnector1, &l.Disconnector2,
                                 &l.Minelayer1, &l.Minelayer2, &l.Transformer1,  &l.Transformer2};
    for (std::size_t k = 0; k < 8; ++k) im.ko(961937 + 470 * k, *kos[k]);
    const model::TyConductor* buses[4] = {&l.Bus1, &l.Bus2, &l.Bus3, &l.Bus4};
    for (std::size_t k = 0; k < 4; ++k) im.conductor63(965697 + 63 * k, *buses[k]);
    im.i32(965949, l.CountWireInBus1);
    im.i32(965953, l.CountWireInBus2);
    return im.b;
}

inline std::vector<std::uint8_t> lineFile(const std::vector<Line>& lines) {
    Image head(4);
    head.i32(0, std::int32_t(lines.size()));
    std::vector<std::uint8_t> out = head.b;
    for (const Line& l : lines) {
        auto rec = lineRecord(l);
        out.insert(out.end(), rec.begin(), rec.end());
    }
    return out;
}

// tables: 0 none, 1 breaking force only, 3 all three; table k holds 1000·k + j at entry j.
inline std::vector<std::uint8_t> catalogue(const std::vector<model::TyConductor>& entries, int tables) {
    Image im(1 + 63 * entries.size() + std::size_t(tables) * 1020);
    im.u8(0, std::uint8_t(entries.size()));
    for (std::size_t j = 0; j < entries.size(); ++j) im.conductor63(1 + 63 * j, entries[j]);
    for (int t = 0; t < tables; ++t)
        for (int j = 1; j <= 255; ++j)
            im.f32(1 + 63 * entries.size() + 1020 * std::size_t(t) + 4 * std::size_t(j - 1), float(1000 * (t + 1) + j));
    return im.b;
}

}  // namespace release19
