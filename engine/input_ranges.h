#pragma once
// The values the calculations can use: every span and conductor field they read, with its
// unit and the range a real line stays within. A value outside (or NaN, or infinite) is
// refused before a calculation starts, never turned into a result. Values the rules handle
// on purpose are not refused here: a breaking force of 0 (the calculation asks whether to
// go on), an initial stress below 0.01 (reported as not determined), slots not in use.
#include <string>
#include <vector>

#include "model/line_set.h"
#include "model/records.h"

namespace engine {

// What a calculation reads of a span.
enum InputGroup : unsigned {
    kHeatInputs = 1,         // conductor heat balance: conductor, design weather and current, site
    kMechanicalInputs = 2,   // geometry, loads, breaking force, obstacles, ground profile
    kMeasurementInputs = 4,  // the measurements an initial state is computed from
    kStoredStateInputs = 8,  // the stored initial state, for a report that does not recompute it
};
// A calculation that recomputes the initial state from the measurements (span and line
// calculation, curves, export), and one that reports from the stored state.
inline constexpr unsigned kRecomputingInputs = kHeatInputs | kMechanicalInputs | kMeasurementInputs;
inline constexpr unsigned kStoredStateReportInputs = kHeatInputs | kMechanicalInputs | kStoredStateInputs;
inline constexpr unsigned kAllInputs = kRecomputingInputs | kStoredStateInputs;

struct FieldRange {
    const char* field;  // as in the record ("Lpr", "Pr.D", "Zam[].Ta": every slot in use)
    const char* what;   // what it is, as the messages say it
    const char* unit;
    double lo, hi;
    bool loOpen;  // lo itself is refused (a length or a diameter must be positive)
    unsigned group;
};
// The table: one row per field the calculations read.
extern const std::vector<FieldRange> kFieldRanges;

struct InputProblem {
    std::string field;  // the field with its slot: "Lpr", "Zam[3].Ta", "Prep[2].Hprep"
    std::string text;   // "длина пролёта Lpr = 0 м, допустимо 0 < Lpr ≤ 5000 м"
};
// The problems of one span for the groups a calculation reads; empty when it may start.
std::vector<InputProblem> spanInputProblems(const model::TySpan& s, unsigned groups);

// "Пролёт 8 - 9 (ВЛ 1, пролёт 3): " + the problem ("(пролёт 3)" when line is 0).
std::string spanProblemText(const model::TySpan& s, int line, int span, const InputProblem& p);
// Every problem of every span of a line, as spanProblemText gives them.
std::vector<std::string> lineInputProblems(const model::TyLine& line, int lineNo, unsigned groups);
// The same for lines first..last of the set (line 0: every line).
std::vector<std::string> linesInputProblems(const model::LineSet& set, int line, unsigned groups);

}  // namespace engine
