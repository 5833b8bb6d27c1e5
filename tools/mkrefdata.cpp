// Builds the shipped reference files from the reference tables, and the demo network:
//   mkrefdata REFERENCE_DIR OUT_DIR
// The output depends only on the inputs, so a rebuild gives the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>

#include "catalogs/catalogues.h"
#include "model/config.h"
#include "model/files.h"
#include "model/line_file.h"
#include "model/text.h"
#include "tools/csv.h"

namespace fs = std::filesystem;
using namespace model;
using tools::cellFloat;
using tools::readCsv;

namespace {

// Returns the position of the voltage text among the eight entries of kVoltageText; that position
// indexes the clearance tables. Unknown text throws, which main turns into an error exit.
int voltageIndex(const std::string& kv) {
    for (int v = 0; v < 8; ++v)
        if (kv == kVoltageText[v]) return v;
    throw std::runtime_error("unknown voltage class " + kv);
}

// Rows are numbered from 1: the count is raised before the slot is filled, so the first CSV row
// lands in Cat[1] and slot 0 stays unused. The limit is checked first, so a full catalogue throws
// instead of writing past it.
catalogs::ConductorCatalog buildConductors(const fs::path& ref) {
    catalogs::ConductorCatalog cat;
    for (const auto& r : readCsv(ref / "conductors.csv")) {
        if (cat.CatCount == catalogs::kMaxCat) throw std::runtime_error("more than 255 conductors");
        int j = ++cat.CatCount;
        TyConductor& c = cat.Cat[j];
        c.Mark = fitText(r.at("mark"), kMarkLen);
        c.SAlNom = cellFloat(r, "al_nominal_mm2");
        c.SStNom = cellFloat(r, "st_nominal_mm2");
        c.D = cellFloat(r, "diameter_cm");
        c.DSt = cellFloat(r, "steel_core_diameter_cm");
        c.R20 = cellFloat(r, "r20_ohm_per_km");
        // The resistance coefficient comes from a constant, not from the CSV, so every conductor
        // gets the same value.
        c.AlfaR = catalogs::kLoadedAlfaR;
        c.MAl = cellFloat(r, "mass_al_kg_per_km");
        c.MSt = cellFloat(r, "mass_st_kg_per_km");
        c.TMax = cellFloat(r, "tmax_c");
        // Breaking force and actual cross-sections go into arrays parallel to Cat, under the same
        // index j.
        cat.CatFrz[j] = cellFloat(r, "breaking_force_N");
        cat.CatSAl[j] = cellFloat(r, "al_actual_mm2");
        cat.CatSSt[j] = cellFloat(r, "st_actual_mm2");
    }
    // Called once, after every row is in the catalogue.
    catalogs::SortLoadOrder(cat);
    return cat;
}

// The clearance CSV fills the per-voltage tables; the climate file is shared by both editions, and
// only rows of the given edition are taken.
catalogs::ClearanceTables buildClearances(const fs::path& ref, const std::string& file, const std::string& edition) {
    catalogs::ClearanceTables t;
    const std::pair<const char*, int> terrain[] = {
        {"населенная", 0}, {"ненаселенная", 1}, {"труднодоступная", 2}, {"недоступные", 3}};
    const std::pair<const char*, int> objects[] = {
        {"здания", 0}, {"автомобильная", 1}, {"железная", 2}, {"трамвайная", 3}, {"троллейбусная", 4}};
    // rfind at position 0 tests for a prefix, so "труднодоступная местность" matches the
    // "труднодоступная" entry.
    auto startsWith = [](const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; };
    for (const auto& r : readCsv(ref / file)) {
        int v = voltageIndex(r.at("voltage_kv"));
        float d = cellFloat(r, "min_distance_m");
        const std::string& block = r.at("block");
        std::string obj = r.at("object");
        if (block == "a_ground") {
            // Ground rows carry a label, a colon and a space before the terrain name; find(':') +
            // 2 skips the colon and the character after it.
            std::string what = obj.substr(obj.find(':') + 2);
            bool found = false;
            for (auto [name, idx] : terrain)
                if (startsWith(what, name)) {
                    t.GabGround[std::size_t(v)][std::size_t(idx)] = d;
                    found = true;
                }
            // A row whose text starts with none of the known names stops the build, so a new
            // category in the CSV cannot be lost silently.
            if (!found) throw std::runtime_error(file + ": unknown terrain " + obj);
        } else if (block == "b_crossing") {
            // Crossings with other lines have one value per voltage, kept in column 0. Rows of any
            // other block are passed over.
            t.GabLines[std::size_t(v)][0] = d;
        } else if (block == "c_objects") {
            bool found = false;
            for (auto [name, idx] : objects)
                if (startsWith(obj, name)) {
                    t.GabObjects[std::size_t(v)][std::size_t(idx)] = d;
                    found = true;
                }
            if (!found) throw std::runtime_error(file + ": unknown object " + obj);
        }
    }
    for (const auto& r : readCsv(ref / "climate_regions.csv")) {
        if (r.at("edition") != edition) continue;
        int region = 0;
        // Regions 1 to 7 are matched against kRegionText; a text matching none leaves region at 0.
        for (int k = 1; k <= 7; ++k)
            if (r.at("region") == kRegionText[k]) region = k;
        if (region == 0) continue;  // the special region has no table value
        t.IceByRegion[region] = cellFloat(r, "ice_wall_thickness_cm");
        t.WindByRegion[region] = cellFloat(r, "wind_speed_m_s");
    }
    return t;
}

std::vector<TyKO> buildKO(const fs::path& ref) {
    std::vector<TyKO> cat;
    // CSV column suffixes for the 13 temperatures from −20 to +40 °C in steps of 5; DDTN and ADTN
    // are filled from index 1, so i = 1 reads "ddtn_m20" and i = 13 reads "ddtn_p40".
    static const char* const temps[13] = {"m20", "m15", "m10", "m05", "0",   "p05", "p10",
                                          "p15", "p20", "p25", "p30", "p35", "p40"};
    for (const auto& r : readCsv(ref / "terminal_equipment_sample.csv")) {
        TyKO k;
        // 255 marks "no kind matched yet"; any of the four kKOType texts overwrites it with 0 to
        // 3.
        k.KOType = 255;
        for (int t = 0; t < 4; ++t)
            if (r.at("kind") == kKOTypeText[t]) k.KOType = std::uint8_t(t);
        if (k.KOType == 255) throw std::runtime_error("unknown equipment kind " + r.at("kind"));
        k.Mark = fitText(r.at("mark"), kKOMarkLen);
        k.FullName = fitText(r.at("full_name"), kKOFullNameLen);
        // Currents and voltages are stored as integers; the fractional part of the cell is
        // dropped.
        k.Inom = std::int32_t(cellFloat(r, "rated_current_a"));
        k.Unom = std::int32_t(cellFloat(r, "rated_voltage_v"));
        for (int i = 1; i <= 13; ++i) {
            k.DDTN[i] = std::int32_t(cellFloat(r, std::string("ddtn_") + temps[i - 1]));
            k.ADTN[i] = std::int32_t(cellFloat(r, std::string("adtn_") + temps[i - 1]));
        }
        cat.push_back(std::move(k));
    }
    return cat;
}

// Linear search over slots 1 to CatCount for a row with the same mark and the same nominal
// aluminium and steel areas. When frz is non-null, it also receives that row's breaking force. No
// match throws.
const TyConductor& findConductor(const catalogs::ConductorCatalog& cat, const std::string& mark, float al, float st,
                                 float* frz) {
    for (int j = 1; j <= cat.CatCount; ++j)
        if (cat.Cat[j].Mark == mark && cat.Cat[j].SAlNom == al && cat.Cat[j].SStNom == st) {
            if (frz) *frz = cat.CatFrz[j];
            return cat.Cat[j];
        }
    throw std::runtime_error("conductor " + mark + " is not in the catalogue");
}

// Returns the first sample of the given kind at the given rated voltage, in CSV order.
const TyKO& findKO(const std::vector<TyKO>& cat, int kind, int unom) {
    for (const auto& k : cat)
        if (k.KOType == kind && k.Unom == unom) return k;
    throw std::runtime_error("no sample equipment of kind " + std::to_string(kind));
}

// A 110 kV line of twelve spans over mixed terrain, with a road, a 10 kV line and a
// building under it, dated measurements, one span measured at two points and ground
// profiles where the terrain is uneven.
LineSet buildDemo(const catalogs::ConductorCatalog& cat, const std::vector<TyKO>& ko) {
    LineSet set;
    const double measured = 46218.5833;  // 2026-07-15 14:00
    // The clock of the set is pinned to the measurement time, so the demo file does not depend on
    // when it is built.
    set.Now = [measured] { return measured; };
    float frz = 0;
    set.NewSpanConductor = findConductor(cat, "АС", 150, 24, &frz);
    set.LineCount = 0;
    AddLine(set);
    TyLine& l = set.line(1);
    l.NameFrom = "ПС Северная";
    l.NameTo = "ПС Заречная";
    l.LineNo = 112;
    l.UIndex = 4;  // 110 kV
    l.CableDDTN = 0;
    l.CableADTN = 0;
    l.Switch1 = l.Switch2 = findKO(ko, KOSwitch, 110000);
    l.Disconnector1 = l.Disconnector2 = findKO(ko, KODisconnector, 110000);
    l.Minelayer1 = findKO(ko, KOMinelayer, 110000);
    l.Transformer1 = l.Transformer2 = findKO(ko, KOTransformer, 110000);
    l.Bus1 = l.Bus2 = findConductor(cat, "АС", 240, 32, nullptr);
    l.Bus3 = l.Bus4 = findConductor(cat, "А", 300, 0, nullptr);
    l.CountWireInBus3 = l.CountWireInBus4 = 2;

    struct SpanSpec {
        float Lpr, H1, H2, Hpr1, Hpr2, hmid;
        int TM;
    };
    const SpanSpec specs[12] = {
        {185, 142.0f, 143.5f, 17.0f, 17.0f, 12.9f, 0}, {240, 143.5f, 146.0f, 17.0f, 19.5f, 12.6f, 1},
        {265, 146.0f, 151.0f, 19.5f, 17.0f, 12.4f, 1}, {230, 151.0f, 149.5f, 17.0f, 17.0f, 12.8f, 1},
        {310, 149.5f, 144.0f, 17.0f, 22.0f, 11.9f, 1}, {255, 144.0f, 138.5f, 22.0f, 17.0f, 13.3f, 1},
        {220, 138.5f, 137.0f, 17.0f, 17.0f, 13.1f, 0}, {275, 137.0f, 141.0f, 17.0f, 19.5f, 12.0f, 1},
        {250, 141.0f, 139.0f, 19.5f, 17.0f, 12.7f, 2}, {290, 139.0f, 133.5f, 17.0f, 19.5f, 12.1f, 2},
        {235, 133.5f, 134.0f, 19.5f, 17.0f, 13.0f, 1}, {170, 134.0f, 135.0f, 17.0f, 17.0f, 13.9f, 0},
    };
    for (int k = 1; k <= 12; ++k) {
        if (k > 1) AddSpan(set, 1);
        TySpan& s = set.span(1, k);
        const SpanSpec& p = specs[k - 1];
        // Support numbers run on from span to span: span k goes from support 40 + k to 41 + k, so
        // span 1 is "41"–"42" and span 2 starts at "42".
        s.Nop1 = std::to_string(40 + k);
        s.Nop2 = std::to_string(41 + k);
        s.Frz = frz;
        s.Lpr = p.Lpr;
        s.H1 = p.H1;
        s.H2 = p.H2;
        s.Hpr1 = p.Hpr1;
        s.Hpr2 = p.Hpr2;
        // The mean of the two support heights is rounded to 0.1 m and lowered by 0.5 m. For span
        // 1: (142 + 143.5) × 5 = 1427.5, which rounds to 1428, giving 142.8 − 0.5 = 142.3.
        s.HseaMid = std::round((p.H1 + p.H2) * 5.0f) / 10.0f - 0.5f;
        s.UseSea = 1;
        s.AngP = 35;
        s.Fi = 55.8f;
        s.RegG = 2;
        s.RegV = 2;
        s.TM = p.TM;
        s.Si = 6.0f;
        s.Tv = 25;
        s.Tvv = 25;
        s.Vv = 1;
        s.Alfv = 90;
        s.Iv = 450;
        s.Gamma = 0;  // no ice in the design weather
        s.Tzv = 0;
        s.RU = 1;
        TyZam& z = s.Zam[1];
        // Each span's measurement is shifted a little later than the previous one, so the twelve
        // time stamps are all different.
        z.DateTime = measured + 0.01 * k;
        z.Hmid = p.hmid;
        z.I = 215;
        z.Ta = 24;
        z.Vw = 1.5f;
        z.Alfw = 60;
        z.Tzv = 0;
        // Uneven ground: two surveyed points between the supports.
        if (k == 3 || k == 5 || k == 10) {
            // The points sit at 30 % and 70 % of the span length, 2 m and 1.5 m above the nearer
            // support's height; for span 3 (265 m) that is at 79.5 m and 185.5 m.
            s.Zem[1] = {p.H1 + 2.0f, p.Lpr * 0.3f};
            s.Zem[2] = {p.H2 + 1.5f, p.Lpr * 0.7f};
        }
    }
    // Span 2 has an earlier measurement on a cold morning too.
    {
        TySpan& s = set.span(1, 2);
        // The measurement from the loop moves to slot 2, and slot 1 is rewritten as the earlier,
        // colder one, so the earlier measurement is stored first.
        s.Zam[2] = s.Zam[1];
        s.Zam[1].DateTime = measured - 120.3;
        s.Zam[1].Hmid = 13.4f;
        s.Zam[1].Ta = 2;
        s.Zam[1].I = 180;
        s.Zam[1].Vw = 3;
        s.Zam[1].Tzv = 1;
    }
    // Span 4 crosses a motor road, span 7 a 10 kV line, span 11 passes over a building.
    auto addPrep = [&](int k, float at, float height, int type) {
        TySpan& s = set.span(1, k);
        // PrepCount is raised before indexing, so crossings fill Prep from index 1. Span 11 gets
        // two of them.
        TyPrep& pr = s.Prep[++s.PrepCount];
        pr.Lprep = at;
        pr.Hprep = height;
        pr.TPrp = type;
        // The crossing's height above sea level is interpolated linearly between the supports. For
        // span 4: 151 + (149.5 − 151) × 95 / 230 ≈ 150.38.
        pr.HseaPrep = s.H1 + (s.H2 - s.H1) * at / s.Lpr;
    };
    addPrep(4, 95, 0.5f, 9);
    addPrep(7, 130, 8.0f, 6);
    addPrep(11, 60, 6.0f, 8);
    addPrep(11, 180, 0.3f, 9);
    // Span 9 was measured at two points.
    {
        TySpan& s = set.span(1, 9);
        // Two measurement points in the span, at 70 m and 175 m from its start, each with its
        // clearance and its height above sea level.
        s.ZamL[1] = 70;
        s.ZamGab[1] = 13.6f;
        s.ZamHsea[1] = 140.4f;
        s.ZamL[2] = 175;
        s.ZamGab[2] = 12.9f;
        s.ZamHsea[2] = 139.6f;
    }
    // Every line slot starts at its first span.
    set.CurSpan.fill(1);
    return set;
}

// Three July days of hourly weather for the demo line, as a dispatcher gets a forecast: a
// warm day, a hot and calm one, and a cool front with wind; the load follows the day and
// overtakes the permissible current on the hot afternoon. Semicolons and decimal commas,
// as a Russian spreadsheet writes them.
std::string buildDemoWeather() {
    std::string out = "Дата и время;Температура воздуха, °С;Скорость ветра, м/с;Направление ветра, °;Ток линии, А\n";
    // Formats one decimal with snprintf and turns the point into a comma, so 24.5 becomes "24,5".
    auto decimal = [](double x) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", x);
        std::string t = buf;
        for (char& c : t)
            if (c == '.') c = ',';
        return t;
    };
    // 72 rows: hour h falls on day h / 24 (0 to 2) at hour h % 24.
    for (int h = 0; h < 72; ++h) {
        const int day = h / 24, hour = h % 24;
        // The daily swing peaks at 15:00; each day has its own mean, range and wind.
        const double swing = std::cos(2 * 3.141592653589793 * (hour - 15) / 24);
        const double mean[3] = {20, 25, 16}, range[3] = {6, 8, 4};
        // The cosine is 1 at 15:00 and −1 at 03:00, so the second day ranges from 17 to 33 °C.
        const double T = mean[day] + range[day] * swing;
        const double calm[3] = {2.5, 0.6, 6}, gust[3] = {1.5, 0.8, 3};
        // The wind is largest at noon and carries a small ripple, 0.3 · sin(1.7 h), that depends
        // only on the hour. It is clamped at zero because a calm day's dip can go below it.
        const double v = std::max(
            0.0, calm[day] + gust[day] * std::sin(2 * 3.141592653589793 * (hour - 6) / 24) + 0.3 * std::sin(1.7 * h));
        const int direction[3] = {200, 160, 290};
        // The direction shifts by 0 to 40° over a five-hour cycle; + 360 and % 360 keep it within
        // 0 to 359.
        const int dir = (direction[day] + 10 * (hour % 5) + 360) % 360;
        // The load rises from 07:00, peaks at 14:00 and falls back to 430 A by 21:00; each day
        // adds 15 A. The second day peaks at 430 + 220 + 15 = 665 A.
        const double load = 430 + 220 * std::max(0.0, std::sin(3.141592653589793 * (hour - 7) / 14)) + 15 * day;
        char row[160];
        // Day 0 is dated the 14th; hours are written with two digits.
        std::snprintf(row, sizeof row, "%02d.07.2026 %02d:00;%s;%s;%d;%.0f\n", 14 + day, hour, decimal(T).c_str(),
                      decimal(v).c_str(), dir, load);
        out += row;
    }
    return out;
}

// An existing file is left as it is, so a rebuild never overwrites it.
void writeIfMissing(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    if (!fs::exists(p)) writeFileAtomically(p, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mkrefdata REFERENCE_DIR OUT_DIR\n";
        return 2;
    }
    try {
        fs::path ref = argv[1], out = argv[2];
        // The demo folder is made first, because both demo files are written into it.
        fs::create_directories(out / "demo");
        auto cond = buildConductors(ref);
        catalogs::SaveConductorCatalogue(out / "glld.cat", cond);
        // The two clearance catalogues come from different CSV files, with the matching edition
        // picked from the shared climate file.
        catalogs::SaveClearanceCatalogue(out / "hdg7.cat", buildClearances(ref, "clearances_pue7.csv", "ПУЭ-7"));
        catalogs::SaveClearanceCatalogue(out / "hdg6.cat", buildClearances(ref, "clearances_pue6.csv", "ПУЭ-6"));
        auto ko = buildKO(ref);
        catalogs::SaveKOCatalogue(out / catalogs::kKOFileName, ko);
        // The demo line is built from the catalogues just written, so its conductors and equipment
        // are exactly those shipped.
        WriteLineFile(out / "demo" / "ВЛ 110 кВ Северная - Заречная.ksr", buildDemo(cond, ko));
        const std::string weather = buildDemoWeather();
        writeFileAtomically(out / "demo" / "Погода 14-16.07.2026.csv",
                            std::vector<std::uint8_t>(weather.begin(), weather.end()));
        // First start opens the demo network; a user's own settings are never replaced. The
        // folder is named relative to the program's, so a copied or moved program folder
        // opens its own demo and never the files of the folder it was copied from.
        FolderFile folder{"demo", 0};
        if (!fs::exists(out / "LODL.txt")) writeFolderFile(out / "LODL.txt", folder);
        writeIfMissing(out / "ksr.cfg", serializeConfig(Config{}));
    } catch (const std::exception& e) {
        std::cerr << "mkrefdata: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
