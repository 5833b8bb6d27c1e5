#pragma once
// The edits of a span made on the span pages and in the measurement, obstacle and ground
// profile windows: one function per kind of edit, shared by the window, the batch tool and
// the tests. Each returns whether the span changed, so the caller knows when the line set
// became modified.
#include <string>

#include "model/records.h"

namespace model {

// ---- Span page and initial data page

enum class SpanText { Nop1, Nop2, Comm };
// Stores the text cut to its field (5, 5 and 100 characters); throws TextError for a
// character CP1251 lacks.
bool setSpanText(TySpan& s, SpanText which, const std::string& text);
const std::string& spanText(const TySpan& s, SpanText which);

// The numbers typed into the pages' fields.
enum class SpanNumber { Hpr1, Hpr2, H1, H2, Lpr, Fi, AngP, Tvv, Vv, Alfv, Iv, Bgv, Gamma };
float spanNumber(const TySpan& s, SpanNumber which);
bool setSpanNumber(TySpan& s, SpanNumber which, float value);

// The choices of the pages' lists and buttons, each kept within its range: Mpr 1..20, TM
// 0..3, RegG and RegV 1..7, UseSea 0..1, Tzv 0..3.
enum class SpanChoice { Mpr, TM, RegG, RegV, UseSea, Tzv };
int spanChoice(const TySpan& s, SpanChoice which);
bool setSpanChoice(TySpan& s, SpanChoice which, int value);

// A conductor chosen from the catalogue: the entry and its breaking force, N. The span
// keeps its temperature coefficient of resistance, unless it has none.
bool setConductor(TySpan& s, const TyConductor& entry, float breakingForce);

// The groups "Для всех пролётов" and "Применить ко всем пролётам" copy.
enum class SpanGroup {
    Conductor,         // Pr, Mpr, TM, Frz
    Regions,           // RegG, RegV
    UseSea,            // UseSea
    DesignConditions,  // Tvv, Vv, Alfv, Iv, Bgv, Gamma, Tzv
};
// Copies the group of span `from` to every span 1..SpanCount of the line.
bool copyToAllSpans(TyLine& line, int from, SpanGroup group);

// ---- Measurement series (Zam)

inline constexpr int kMaxZam = 10;
// Leading slots in use (DateTime above 0.001), stopping at the first unused one.
int measurementCount(const TySpan& s);
// A new measurement dated now after the last one; its other fields keep what the slot held.
// Returns its slot, or 0 when the series is full.
int addMeasurement(TySpan& s, double now);
// A new, empty measurement (only the sky state kept) dated now at slot `at` (1..count+1),
// the following ones moved down. Returns its slot, or 0 when the series is full.
int insertMeasurement(TySpan& s, int at, double now);
// Removes measurement `at`, the following ones moved up; the slot freed at the end keeps
// only its sky state. False when there is nothing to delete.
bool deleteMeasurement(TySpan& s, int at);

// The columns of the measurement grid that hold numbers; HseaMid is the span's own and
// shown in every row.
enum class ZamField { Hmid, HseaMid, I, Tpr, Ta, Vw, Alfw };
float measurementValue(const TySpan& s, int k, ZamField f);
bool setMeasurementValue(TySpan& s, int k, ZamField f, float value);
bool setMeasurementDateTime(TySpan& s, int k, double dateTime);
bool setMeasurementSky(TySpan& s, int k, int tzv);

// ---- Measurement points of the two-measurement method

inline constexpr int kMaxPoints = 10;
enum class PointField { L, Gab, Hsea };
float measurementPoint(const TySpan& s, int k, PointField f);
bool setMeasurementPoint(TySpan& s, int k, PointField f, float value);
enum class PointAdd { Ok, Full, LastIncomplete };
// Whether a row may follow the `shown` rows: at most 10, and the last shown point needs
// its distance and clearance.
PointAdd canAddMeasurementPoint(const TySpan& s, int shown);
// Removes point k, the following ones moved up; point 10 becomes 0, 0, 0.
void deleteMeasurementPoint(TySpan& s, int k);

// ---- Obstacles

// A span has obstacles when the first one has a distance.
inline bool hasObstacles(const TySpan& s) { return s.Prep[1].Lprep != 0; }
// The rows the obstacle grid shows: PrepCount (within 0..10) when the span has obstacles.
int obstacleRows(const TySpan& s);
// Appends a cleared obstacle after the `rows` shown; PrepCount becomes the new number of
// rows. Returns its row, or 0 when 10 are shown.
int addObstacle(TySpan& s, int rows);
// Removes the obstacle of `row` of the `rows` shown: the only one leaves the span without
// obstacles; otherwise the following records move up (the last keeps its content beyond
// the count). Returns the rows shown afterwards.
int deleteObstacle(TySpan& s, int row, int rows);
// The grid's number columns in record terms.
enum class ObstacleField { Lprep, GabZem, Hprep, GabPrep, HseaPrep };
float obstacleValue(const TySpan& s, int row, ObstacleField f);
// False when a distance is not less than the span length: it is then set to 0.
bool setObstacleValue(TySpan& s, int row, ObstacleField f, float value);
// Kind 0..12.
void setObstacleKind(TySpan& s, int row, int kind);
// Reorders obstacles 1..rows by their values, equal ones keeping their order: by height
// from the lowest, or by kind from the highest number.
void sortObstaclesByHeight(TySpan& s, int rows);
void sortObstaclesByKind(TySpan& s, int rows);
// The span page's rule: an obstacle count of 0 counts as 1.
bool normalizeObstacleCount(TySpan& s);

// ---- Ground profile

inline constexpr int kMaxProfile = 10;
// Leading points with a distance above 0.001 m.
int profileCount(const TySpan& s);
// Keeps points 1..m; the others become 0, 0.
bool setProfileCount(TySpan& s, int m);
bool setProfilePoint(TySpan& s, int k, bool distance, float value);

}  // namespace model
