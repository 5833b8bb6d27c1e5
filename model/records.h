#pragma once
// The records of a line set. Their byte images (record_io.h) are the storage formats;
// in memory strings are UTF-8 and arrays keep their documented index bounds.
#include <cstdint>
#include <string>
#include <vector>

#include "model/arr.h"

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

struct TyConductor {
    std::string Mark;  // conductor mark
    float SAlNom = 0;  // nominal aluminium section, mm²
    float SStNom = 0;  // nominal steel section, mm²
    float D = 0;       // conductor diameter, cm
    float DSt = 0;     // steel core diameter, cm
    float R20 = 0;     // resistance at 20 °C, Ohm/km
    float AlfaR = 0;   // temperature coefficient of resistance, 1/°C
    float MAl = 0;     // aluminium mass, kg/km
    float MSt = 0;     // steel mass, kg/km
    float TMax = 0;    // maximum permissible conductor temperature, °C
    bool operator==(const TyConductor&) const = default;
};

enum KOKind : std::uint8_t { KOSwitch = 0, KODisconnector = 1, KOMinelayer = 2, KOTransformer = 3 };

struct TyKO {
    std::string Mark;               // type designation
    std::string FullName;           // full name
    std::int32_t Inom = 0;          // rated current, A
    std::int32_t Unom = 0;          // rated voltage, V
    Arr<std::int32_t, 1, 13> DDTN;  // long-term permissible current, A, at 5·k − 25 °C
    Arr<std::int32_t, 1, 13> ADTN;  // emergency permissible current, A
    std::uint8_t KOType = 0;
    bool operator==(const TyKO&) const = default;
};

struct TyPrep {
    float Lprep = 0;     // distance from support 1, m
    float Hprep = 0;     // obstacle height, m
    float GabPrep = 0;   // clearance conductor–object, m
    float HseaPrep = 0;  // height above sea level at the crossing, m
    float GabZem = 0;    // clearance conductor–ground at the crossing, m
    std::int32_t TPrp = 0;
    bool operator==(const TyPrep&) const = default;
};

struct TyZam {
    std::int32_t Tzv = 0;
    double DateTime = 0;  // days since 1899-12-30; slot in use when > 0.001
    float Sag = 0;        // sag derived from this measurement, m
    float Reserved16 = 0;
    float Reserved20 = 0;
    float Hmid = 0;  // clearance to ground at mid-span, m
    float I = 0;     // line current, A
    float Tpr = 0;   // conductor temperature, °C
    float Ta = 0;    // air temperature, °C
    float Vw = 0;    // wind speed, m/s
    float Alfw = 0;  // wind direction, degrees
    bool operator==(const TyZam&) const = default;
};

struct ZemPoint {
    float H = 0;  // ground elevation, m
    float X = 0;  // distance from support 1, m; in use when > 0.001
    bool operator==(const ZemPoint&) const = default;
};

struct TySpan {
    std::string Nop1, Nop2, Comm;
    std::int32_t Mpr = 0;
    TyConductor Pr;
    float Si = 0;  // initial-state stress, kG/mm²
    float Tv = 0;  // initial-state air temperature, °C
    float V = 0;   // initial-state wind, m/s
    float Bg = 0;  // initial-state ice wall, cm
    float Reserved200 = 0;
    Arr<float, 1, 4> ReservedT;
    std::int32_t RegG = 0;
    std::int32_t RegV = 0;
    std::array<std::uint8_t, 4> Reserved228{};
    Arr<std::int32_t, 0, 20> AprNop;
    Arr<float, 0, 20> AprL;
    Arr<float, 0, 20> AprH;
    Arr<TyPrep, 1, 10> Prep;
    std::int32_t PrepCount = 0;
    Arr<ZemPoint, 1, 10> Zem;
    float Lpr = 0;  // span length, m
    float Dh = 0;
    float Lapr = 0;
    float H1 = 0;  // ground elevation at support 1, m
    float H2 = 0;
    float Hpr1 = 0;  // suspension height at support 1, m
    float Hpr2 = 0;
    float AngP = 0;  // orientation to the meridian, degrees
    float Fi = 0;    // latitude, degrees
    float Frz = 0;   // breaking force, N
    float Hsea1 = 0;
    float Hsea2 = 0;
    float HseaMid = 0;
    float Reserved860 = 0;
    float Tvv = 0;    // design air temperature, °C
    float Vv = 0;     // design wind, m/s
    float Alfv = 0;   // design wind direction, degrees
    float Iv = 0;     // design line current, A
    float Bgv = 0;    // design ice wall, cm
    float Gamma = 0;  // ice specific weight, g/cm³
    std::int32_t Tzv = 0;
    std::int32_t TM = 0;
    std::int32_t RU = 0;
    Arr<TyZam, 1, 10> Zam;
    Arr<std::int32_t, 1, 15> Reserved1380;
    Arr<float, 1, 10> ZamGab;
    Arr<float, 1, 10> ZamL;
    Arr<float, 1, 10> ZamHsea;
    std::uint8_t UseSea = 0;
    bool operator==(const TySpan&) const = default;
};

struct TyLine {
    std::string NameFrom, NameTo;
    std::int32_t LineNo = 0;
    std::int32_t Reserved56 = 0;
    std::int32_t Reserved60 = 0;
    std::uint8_t UIndex = 0;
    float CableDDTN = 0;
    float CableADTN = 0;
    std::int32_t SpanCount = 0;
    std::vector<TySpan> Spans;  // SpanCount + 1 elements, element 0 unused
    TyKO Switch1, Switch2, Disconnector1, Disconnector2, Minelayer1, Minelayer2, Transformer1, Transformer2;
    TyConductor Bus1, Bus2, Bus3, Bus4;
    std::int32_t CountWireInBus1 = 0, CountWireInBus2 = 0, CountWireInBus3 = 0, CountWireInBus4 = 0;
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
