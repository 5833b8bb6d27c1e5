#pragma once
// The records of a line set. Their byte images (record_io.h) are the storage formats;
// in memory strings are UTF-8 and arrays keep their documented index bounds.
#include <cstdint>
#include <string>
#include <vector>

#include "model/arr.h"
#include "model/bulk_memory.h"

namespace model {

// Sizes of the on-disk images, bytes.
inline constexpr int kConductorSize = 67;
inline constexpr int kKOSize = 470;
inline constexpr int kPrepSize = 24;
inline constexpr int kZamSize = 48;
inline constexpr int kSpanSize = 1561;
inline constexpr int kLineHeaderSize = 77;                                   // fields before the spans
inline constexpr int kLineTailSize = 8 * kKOSize + 4 * kConductorSize + 16;  // equipment, buses, wire counts
inline constexpr int kLineFixedSize = kLineHeaderSize + kLineTailSize;       // 4121

inline constexpr int kMaxLines = 1000;
inline constexpr int kMaxSpans = 2550;
inline constexpr int kMaxPrep = 10;
inline constexpr int kMaxMpr = 20;

// String field capacities, characters.
inline constexpr int kNameLen = 25;
inline constexpr int kNopLen = 5;
inline constexpr int kCommLen = 100;
inline constexpr int kMarkLen = 30;
inline constexpr int kKOMarkLen = 100;
inline constexpr int kKOFullNameLen = 255;

// A conductor: a catalogue entry, a span's conductor, a bus of a line.
struct TyConductor {
    std::string Mark;  // conductor mark ("Тип"), at most 30 characters
    float SAlNom = 0;  // nominal aluminium cross-section, mm²
    float SStNom = 0;  // nominal steel cross-section, mm²
    float D = 0;       // conductor diameter, cm
    float DSt = 0;     // steel core diameter, cm
    float R20 = 0;     // resistance at 20 °C, Ohm/km
    float AlfaR = 0;   // temperature coefficient of resistance, 1/°C
    float MAl = 0;     // aluminium mass, kg/km
    float MSt = 0;     // steel mass, kg/km
    float TMax = 0;    // maximum permissible conductor temperature, °C
    bool operator==(const TyConductor&) const = default;
};

// Kinds of terminal equipment (KOType).
enum KOKind : std::uint8_t { KOSwitch = 0, KODisconnector = 1, KOMinelayer = 2, KOTransformer = 3 };

// An item of terminal equipment (KO): a catalogue entry or the item at one end of a line.
struct TyKO {
    std::string Mark;               // type designation ("Тип"), at most 100 characters
    std::string FullName;           // full name, at most 255 characters; empty: no item
    std::int32_t Inom = 0;          // rated current, A
    std::int32_t Unom = 0;          // rated voltage, V (shown in kV)
    Arr<std::int32_t, 1, 13> DDTN;  // long-term permissible current (ДДТН), A, at 5·k − 25 °C (−20..+40 °C)
    Arr<std::int32_t, 1, 13> ADTN;  // emergency permissible current (АДТН), A, at the same temperatures
    std::uint8_t KOType = 0;        // KOKind
    bool operator==(const TyKO&) const = default;
};

// An obstacle (Prep) under a span: a crossed line or an object on the ground.
struct TyPrep {
    float Lprep = 0;        // distance from the first support, m
    float Hprep = 0;        // height of the object above the ground, m
    float GabPrep = 0;      // measured clearance conductor–object, m
    float HseaPrep = 0;     // ground height above sea level at the crossing, m
    float GabZem = 0;       // measured clearance conductor–ground at the crossing, m
    std::int32_t TPrp = 0;  // kind 0..12, kObstacleText (0..7 crossed lines, 8..12 objects)
    bool operator==(const TyPrep&) const = default;
};

// A dated measurement (Zam) of a span.
struct TyZam {
    std::int32_t Tzv = 0;  // air clearness (sky state) 0..3 at the time, kClearnessText
    double DateTime = 0;   // days since 1899-12-30, time of day as the fraction; slot in use when > 0.001
    float Sag = 0;         // sag at mid-span derived from this measurement, m (computed)
    float Reserved16 = 0;  // reserved
    float Reserved20 = 0;  // reserved
    float Hmid = 0;        // measured clearance conductor–ground at mid-span, m
    float I = 0;           // line current, A
    float Tpr = 0;         // conductor temperature, °C (computed or entered)
    float Ta = 0;          // air temperature, °C
    float Vw = 0;          // wind speed, m/s
    float Alfw = 0;        // wind direction to the span axis, degrees
    bool operator==(const TyZam&) const = default;
};

// A ground-profile point (Zem).
struct ZemPoint {
    float H = 0;  // ground height above sea level, m
    float X = 0;  // distance from the first support, m; in use when > 0.001
    bool operator==(const ZemPoint&) const = default;
};

// A span between two supports (towers).
struct TySpan {
    std::string Nop1, Nop2;      // numbers of the first and second support, at most 5 characters
    std::string Comm;            // comment, at most 100 characters
    std::int32_t Mpr = 0;        // conductors per phase, 1..20
    TyConductor Pr;              // the span's conductor (a copy of a catalogue entry)
    float Si = 0;                // conductor stress of the initial state, kG/mm²; below 0.01: not determined
    float Tv = 0;                // air temperature of the initial state, °C
    float V = 0;                 // wind speed of the initial state, m/s
    float Bg = 0;                // ice wall of the initial state, cm
    float Reserved200 = 0;       // reserved
    Arr<float, 1, 4> ReservedT;  // reserved; a new span holds −5, −40, 40, 5
    std::int32_t RegG = 0;       // ice region 1..7 ("I".."VII")
    std::int32_t RegV = 0;       // wind region 1..7
    std::array<std::uint8_t, 4> Reserved228{};  // reserved
    Arr<std::int32_t, 0, 20> AprNop;            // anchor section: support numbers (stored, not edited or read)
    Arr<float, 0, 20> AprL;                     // anchor section: span lengths, m (stored only)
    Arr<float, 0, 20> AprH;                     // anchor section: support elevations, m (stored only)
    Arr<TyPrep, 1, 10> Prep;                    // obstacles
    std::int32_t PrepCount = 0;                 // obstacles in use, 0..10
    Arr<ZemPoint, 1, 10> Zem;                   // ground profile, by distance
    float Lpr = 0;                              // span length, m
    float Dh = 0;                               // height term, m (stored only)
    float Lapr = 0;                             // mean span length of the anchor section, m (stored only)
    float H1 = 0;                               // ground elevation at the first support (above sea level), m
    float H2 = 0;                               // ground elevation at the second support, m
    float Hpr1 = 0;                             // suspension height of the conductor at the first support, m
    float Hpr2 = 0;                             // suspension height at the second support, m
    float AngP = 0;                             // orientation of the span to the meridian, degrees
    float Fi = 0;                               // geographic latitude, degrees
    float Frz = 0;                              // breaking force of the conductor, N
    float Hsea1 = 0;                            // copy of H1 written by the imports, m (nothing reads it)
    float Hsea2 = 0;                            // copy of H2 written by the imports, m (nothing reads it)
    float HseaMid = 0;                          // ground height above sea level at mid-span, m
    float Reserved860 = 0;  // height above sea level at the smallest clearance, written by the import; not read
    float Tvv = 0;          // design air temperature, °C
    float Vv = 0;           // design wind speed, m/s
    float Alfv = 0;         // design wind direction to the span axis, degrees
    float Iv = 0;           // design line current, A (the whole phase)
    float Bgv = 0;          // design ice wall, cm
    float Gamma = 0;        // density of the design ice, g/cm³
    std::int32_t Tzv = 0;   // design air clearness (sky state) 0..3, kClearnessText
    std::int32_t TM = 0;    // terrain type 0..3, kTerrainText
    std::int32_t RU = 0;    // calculation condition 0..3, kConditionText (stored only)
    Arr<TyZam, 1, 10> Zam;  // dated measurements, in use from slot 1 on
    Arr<std::int32_t, 1, 15> Reserved1380;  // reserved; a new span holds 1..11, 0, 0, 0, 0
    Arr<float, 1, 10> ZamGab;               // measured clearance conductor–ground at measurement point k, m
    Arr<float, 1, 10> ZamL;                 // distance of measurement point k from the first support, m
    Arr<float, 1, 10> ZamHsea;              // ground height above sea level at measurement point k, m
    std::uint8_t UseSea = 0;                // 1: heights above sea level are taken into account
    bool operator==(const TySpan&) const = default;
};

// A line's spans, held as one block (see bulk_memory.h).
using SpanList = std::vector<TySpan, BulkAllocator<TySpan>>;

// A line between two substations with the terminal equipment at both ends.
struct TyLine {
    std::string NameFrom, NameTo;       // names of the first and second end (substations), at most 25 characters
    std::int32_t LineNo = 0;            // line number
    std::int32_t Reserved56 = 0;        // reserved
    std::int32_t Reserved60 = 0;        // reserved
    std::uint8_t UIndex = 0;            // voltage class 0..7, kVoltageText ("750" … "6" kV)
    float CableDDTN = 0;                // long-term permissible current of the cable insert, A
    float CableADTN = 0;                // emergency permissible current of the cable insert, A
    std::int32_t SpanCount = 0;         // spans, 1..2550
    SpanList Spans;                     // SpanCount + 1 elements, element 0 unused
    TyKO Switch1, Switch2;              // switches at the first and second end
    TyKO Disconnector1, Disconnector2;  // disconnectors
    TyKO Minelayer1, Minelayer2;        // line traps
    TyKO Transformer1, Transformer2;    // current transformers
    TyConductor Bus1, Bus2;             // bus connections ("ошиновка") at the first and second end
    TyConductor Bus3, Bus4;             // busbars ("шина") at the first and second end
    std::int32_t CountWireInBus1 = 0, CountWireInBus2 = 0, CountWireInBus3 = 0, CountWireInBus4 = 0;  // wires per phase
    bool operator==(const TyLine&) const = default;
};

// Texts of the value lists; the index is what is stored.
extern const char* const kVoltageText[8];    // UIndex → "750" … "6"
extern const char* const kTerrainText[4];    // TM
extern const char* const kObstacleText[13];  // TPrp
extern const char* const kClearnessText[4];  // Tzv
extern const char* const kConditionText[4];  // RU
extern const char* const kRegionText[8];     // 1..7 → "I".."VII" (element 0 empty)
extern const char* const kKOTypeText[4];

// Obstacle kinds 0..7 are crossed overhead lines ("ВЛ 750кВ" … "ВЛ 6кВ"), which may pass
// above the conductor; the others (buildings, roads, railways, …) stand on the ground.
inline bool isCrossedLine(std::int32_t TPrp) { return TPrp >= 0 && TPrp <= 7; }

// The measurement method a span suggests: by two measurements when its first measurement
// point is set, else by one.
inline bool suggestsTwoPointMethod(const TySpan& s) { return s.ZamL[1] > 0.001f; }

// Voltage index as shown: values above 7 count as 7.
inline int shownUIndex(std::uint8_t u) { return u > 7 ? 7 : u; }

}  // namespace model
