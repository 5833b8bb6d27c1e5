#pragma once
// "Расчет режима": the regime of one span under its design weather and current, one
// section per obstacle, ending with the verdict.
#include <optional>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/geometry.h"
#include "engine/limits.h"
#include "engine/report.h"
#include "model/records.h"

namespace engine {

inline constexpr const char* kVerdictYes = "РАБОТАТЬ ПРИ ЗАДАННЫХ УСЛОВИЯХ МОЖНО!!!";
inline constexpr const char* kVerdictNo = "РАБОТАТЬ ПРИ ЗАДАННЫХ УСЛОВИЯХ НЕЛЬЗЯ!!!";
inline constexpr const char* kEnterMeasurement = "Введите значения замера";
// A span whose initial stress is not determined.
inline constexpr const char* kNegativeStress = "Некорректные пролёты, напряжение отрицательное";

struct SpanSection {
    int obstacle = 0;
    bool hasObstacle = false;  // obstacle more than 0.1 m from the first support
    double Ig = 0, Tg = 0;     // current (per conductor) and temperature by ground clearance
    double Io = 0, To = 0;     // the same by the obstacle
    double Tc = 0;             // conductor temperature at the design current
    double Imd = 0, Idd = 0;   // maximum and long-term permissible current, per conductor
    double permissibleStress = 0, permissibleTension = 0;
    double groundClearance = 0, obstacleClearanceLimit = 0;
    SpanState state;  // at the design current
    // What breaks a limit: the currents (no current keeps a clearance, or the design current
    // overheats the conductor), the mechanical rows, the clearance above the obstacle.
    bool currentRed = false;
    MechanicalCheck mechanical;
    double judgedObstacleClearance = 0;  // as the report judges it
    bool obstacleRed = false;
    int violations() const;
};

struct SpanReport {
    std::optional<std::string> message;  // the report could not be made
    Report report;
    std::vector<SpanSection> sections;
    int violations = 0;
    bool permitted() const { return violations == 0; }
    SpanView view;  // of the last section
};

// The span is not changed; a span whose initial stress is not determined gets
// kNegativeStress instead of a report. The design current also counts as a violation when it heats
// the conductor beyond its maximum temperature.
SpanReport spanRegimeReport(const model::TyLine& line, const model::TySpan& span, const CalcContext& ctx);

}  // namespace engine
