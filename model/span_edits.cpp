/*
 * Carries out each span edit on a TySpan or TyLine record, reaching fields through the enum that
 * names them. Small local helpers pick the field for an enum value and check 1-based slot numbers,
 * throwing std::out_of_range when a number is outside its slots. Numeric setters go through
 * assign, so each caller learns whether anything actually changed. The measurement series,
 * measurement points, obstacles and ground profile are arrays indexed from 1; their used length
 * comes from a running count or from the leading filled entries, and inserts and deletes move the
 * records after the affected slot.
 */
#include "model/span_edits.h"

#include <algorithm>
#include <stdexcept>

#include "model/text.h"

namespace model {

namespace {

// Writes only when the value differs and reports whether it did, so an edit that retypes the same
// value leaves the line set unmodified.
template <class T>
bool assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

// Slots are 1-based and inclusive, e.g. k 11 with hi 10 throws "measurement 11 is outside 1..10".
void checkSlot(int k, int hi, const char* what) {
    if (k < 1 || k > hi)
        throw std::out_of_range(std::string(what) + " " + std::to_string(k) + " is outside 1.." + std::to_string(hi));
}

// Called with a const span it yields a const reference, so one template serves both the getter and
// the setter.
template <class Span>
auto& numberField(Span& s, SpanNumber which) {
    switch (which) {
        case SpanNumber::Hpr1:
            return s.Hpr1;
        case SpanNumber::Hpr2:
            return s.Hpr2;
        case SpanNumber::H1:
            return s.H1;
        case SpanNumber::H2:
            return s.H2;
        case SpanNumber::Lpr:
            return s.Lpr;
        case SpanNumber::Fi:
            return s.Fi;
        case SpanNumber::AngP:
            return s.AngP;
        case SpanNumber::Tvv:
            return s.Tvv;
        case SpanNumber::Vv:
            return s.Vv;
        case SpanNumber::Alfv:
            return s.Alfv;
        case SpanNumber::Iv:
            return s.Iv;
        case SpanNumber::Bgv:
            return s.Bgv;
        case SpanNumber::Gamma:
            return s.Gamma;
    }
    throw std::invalid_argument("unknown span field");
}

// UseSea is left out: spanChoice and setSpanChoice handle it before calling here, because it is
// stored as a uint8_t and the other choices as int32_t, and one deduced reference type cannot
// cover both.
template <class Span>
auto& choiceField(Span& s, SpanChoice which) {
    switch (which) {
        case SpanChoice::Mpr:
            return s.Mpr;
        case SpanChoice::TM:
            return s.TM;
        case SpanChoice::RegG:
            return s.RegG;
        case SpanChoice::RegV:
            return s.RegV;
        case SpanChoice::Tzv:
            return s.Tzv;
        case SpanChoice::UseSea:
            break;
    }
    throw std::invalid_argument("unknown span choice");
}

template <class Span>
auto& zamField(Span& s, int k, ZamField f) {
    // HseaMid belongs to the span rather than to a measurement, so it is returned before the slot
    // check and any k reads the same value.
    if (f == ZamField::HseaMid) return s.HseaMid;
    checkSlot(k, kMaxZam, "measurement");
    auto& z = s.Zam[k];
    switch (f) {
        case ZamField::Hmid:
            return z.Hmid;
        case ZamField::I:
            return z.I;
        case ZamField::Tpr:
            return z.Tpr;
        case ZamField::Ta:
            return z.Ta;
        case ZamField::Vw:
            return z.Vw;
        case ZamField::Alfw:
            return z.Alfw;
        case ZamField::HseaMid:
            break;
    }
    throw std::invalid_argument("unknown measurement field");
}

template <class Span>
auto& pointField(Span& s, int k, PointField f) {
    checkSlot(k, kMaxPoints, "measurement point");
    // Any field other than L and Gab selects the Hsea array.
    return f == PointField::L ? s.ZamL[k] : f == PointField::Gab ? s.ZamGab[k] : s.ZamHsea[k];
}

template <class Span>
auto& prepField(Span& s, int row, ObstacleField f) {
    checkSlot(row, kMaxPrep, "obstacle");
    auto& p = s.Prep[row];
    switch (f) {
        case ObstacleField::Lprep:
            return p.Lprep;
        case ObstacleField::GabZem:
            return p.GabZem;
        case ObstacleField::Hprep:
            return p.Hprep;
        case ObstacleField::GabPrep:
            return p.GabPrep;
        case ObstacleField::HseaPrep:
            return p.HseaPrep;
    }
    throw std::invalid_argument("unknown obstacle field");
}

// A slot emptied by the series keeps only its sky state.
void clearKeepingSky(TyZam& z) {
    const std::int32_t sky = z.Tzv;
    z = TyZam{};
    z.Tzv = sky;
}

}  // namespace

// fitText may throw TextError before anything is stored; an enum value outside the three leaves
// the span untouched.
bool setSpanText(TySpan& s, SpanText which, const std::string& text) {
    switch (which) {
        case SpanText::Nop1:
            return assign(s.Nop1, fitText(text, kNopLen));
        case SpanText::Nop2:
            return assign(s.Nop2, fitText(text, kNopLen));
        case SpanText::Comm:
            return assign(s.Comm, fitText(text, kCommLen));
    }
    return false;
}

const std::string& spanText(const TySpan& s, SpanText which) {
    // Any value other than Nop1 and Nop2 reads the comment.
    return which == SpanText::Nop1 ? s.Nop1 : which == SpanText::Nop2 ? s.Nop2 : s.Comm;
}

float spanNumber(const TySpan& s, SpanNumber which) { return numberField(s, which); }

bool setSpanNumber(TySpan& s, SpanNumber which, float value) { return assign(numberField(s, which), value); }

int spanChoice(const TySpan& s, SpanChoice which) {
    if (which == SpanChoice::UseSea) return s.UseSea;
    return choiceField(s, which);
}

// Out-of-range values are pulled to the nearest bound instead of rejected, e.g. TM 5 is stored as
// 3 and RegG 0 as 1.
bool setSpanChoice(TySpan& s, SpanChoice which, int value) {
    switch (which) {
        case SpanChoice::Mpr:
            value = std::clamp(value, 1, kMaxMpr);
            break;
        case SpanChoice::TM:
        case SpanChoice::Tzv:
            value = std::clamp(value, 0, 3);
            break;
        case SpanChoice::RegG:
        case SpanChoice::RegV:
            value = std::clamp(value, 1, 7);
            break;
        case SpanChoice::UseSea:
            // Any nonzero value is stored as 1.
            return assign(s.UseSea, static_cast<std::uint8_t>(value != 0));
    }
    return assign(choiceField(s, which), static_cast<std::int32_t>(value));
}

bool setConductor(TySpan& s, const TyConductor& entry, float breakingForce) {
    TyConductor c = entry;
    // The coefficient is the span's own; a span made without a catalogue has none and
    // would heat without its resistance growing.
    if (s.Pr.AlfaR != 0) c.AlfaR = s.Pr.AlfaR;
    const bool changed = assign(s.Pr, c);
    // The breaking force is assigned first so that it is always written; with the operands
    // swapped, || would skip it whenever the conductor had already changed.
    return assign(s.Frz, breakingForce) || changed;
}

bool copyToAllSpans(TyLine& line, int from, SpanGroup group) {
    checkSlot(from, line.SpanCount, "span");
    // Copied by value because the loop also passes over span `from` itself.
    const TySpan src = line.Spans[std::size_t(from)];
    bool changed = false;
    for (int k = 1; k <= line.SpanCount; ++k) {
        TySpan& t = line.Spans[std::size_t(k)];
        switch (group) {
            case SpanGroup::Conductor:
                changed |= assign(t.Pr, src.Pr);
                changed |= assign(t.Mpr, src.Mpr);
                changed |= assign(t.TM, src.TM);
                changed |= assign(t.Frz, src.Frz);
                break;
            case SpanGroup::Regions:
                changed |= assign(t.RegG, src.RegG);
                changed |= assign(t.RegV, src.RegV);
                break;
            case SpanGroup::UseSea:
                changed |= assign(t.UseSea, src.UseSea);
                break;
            case SpanGroup::DesignConditions:
                changed |= assign(t.Tvv, src.Tvv);
                changed |= assign(t.Vv, src.Vv);
                changed |= assign(t.Alfv, src.Alfv);
                changed |= assign(t.Iv, src.Iv);
                changed |= assign(t.Bgv, src.Bgv);
                changed |= assign(t.Gamma, src.Gamma);
                changed |= assign(t.Tzv, src.Tzv);
                break;
        }
    }
    return changed;
}

int measurementCount(const TySpan& s) {
    int n = 0;
    while (n < kMaxZam && s.Zam[n + 1].DateTime > 0.001) ++n;
    return n;
}

int addMeasurement(TySpan& s, double now) {
    const int n = measurementCount(s);
    if (n == kMaxZam) return 0;
    // Only the date is written; the slot's other fields stay as they were.
    s.Zam[n + 1].DateTime = now;
    return n + 1;
}

int insertMeasurement(TySpan& s, int at, double now) {
    const int n = measurementCount(s);
    if (n == kMaxZam) return 0;
    // Positions past the end become an append, e.g. at 9 with 3 measurements inserts at slot 4.
    at = std::clamp(at, 1, n + 1);
    // Copies from the back so no record is overwritten before it has moved: with n 3 and at 2,
    // slot 4 takes slot 3, then slot 3 takes slot 2.
    for (int k = n + 1; k > at; --k) s.Zam[k] = s.Zam[k - 1];
    clearKeepingSky(s.Zam[at]);
    s.Zam[at].DateTime = now;
    return at;
}

bool deleteMeasurement(TySpan& s, int at) {
    const int n = measurementCount(s);
    if (n == 0) return false;
    at = std::clamp(at, 1, n);
    for (int k = at; k < n; ++k) s.Zam[k] = s.Zam[k + 1];
    // Slot n now duplicates the record moved into slot n-1, so it is cleared and keeps only its
    // sky state.
    clearKeepingSky(s.Zam[n]);
    return true;
}

float measurementValue(const TySpan& s, int k, ZamField f) { return zamField(s, k, f); }

bool setMeasurementValue(TySpan& s, int k, ZamField f, float value) { return assign(zamField(s, k, f), value); }

bool setMeasurementDateTime(TySpan& s, int k, double dateTime) {
    checkSlot(k, kMaxZam, "measurement");
    return assign(s.Zam[k].DateTime, dateTime);
}

bool setMeasurementSky(TySpan& s, int k, int tzv) {
    checkSlot(k, kMaxZam, "measurement");
    return assign(s.Zam[k].Tzv, static_cast<std::int32_t>(std::clamp(tzv, 0, 3)));
}

float measurementPoint(const TySpan& s, int k, PointField f) { return pointField(s, k, f); }

bool setMeasurementPoint(TySpan& s, int k, PointField f, float value) { return assign(pointField(s, k, f), value); }

PointAdd canAddMeasurementPoint(const TySpan& s, int shown) {
    if (shown >= kMaxPoints) return PointAdd::Full;
    // Zero rows shown always allow the first point; otherwise the last shown point needs both a
    // distance and a clearance.
    if (shown >= 1 && (s.ZamGab[shown] == 0 || s.ZamL[shown] == 0)) return PointAdd::LastIncomplete;
    return PointAdd::Ok;
}

void deleteMeasurementPoint(TySpan& s, int k) {
    checkSlot(k, kMaxPoints, "measurement point");
    // Each point moves up one slot; the last read is slot kMaxPoints, which is then zeroed.
    for (int i = k; i < kMaxPoints; ++i) {
        s.ZamL[i] = s.ZamL[i + 1];
        s.ZamGab[i] = s.ZamGab[i + 1];
        s.ZamHsea[i] = s.ZamHsea[i + 1];
    }
    s.ZamL[kMaxPoints] = s.ZamGab[kMaxPoints] = s.ZamHsea[kMaxPoints] = 0;
}

// PrepCount is ignored while the first obstacle has no distance, so a span emptied by
// deleteObstacle shows 0 rows whatever its count says.
int obstacleRows(const TySpan& s) { return hasObstacles(s) ? std::clamp(s.PrepCount, 0, kMaxPrep) : 0; }

int addObstacle(TySpan& s, int rows) {
    if (rows >= kMaxPrep) return 0;
    // A negative row count counts as 0, so the new obstacle goes in row 1; with 3 rows shown it
    // goes in row 4 and PrepCount becomes 4.
    const int row = std::max(rows, 0) + 1;
    s.Prep[row] = TyPrep{};
    // The count follows the rows, so an obstacle typed into a later row is never left out
    // once the first one gets its distance; until then the span has none anyway.
    s.PrepCount = row;
    return row;
}

int deleteObstacle(TySpan& s, int row, int rows) {
    rows = std::clamp(rows, 0, kMaxPrep);
    if (rows == 0) return 0;
    checkSlot(row, rows, "obstacle");
    // The only obstacle is removed by zeroing its distance, which makes hasObstacles false; its
    // other fields and PrepCount stay as they were.
    if (rows == 1) {
        s.Prep[1].Lprep = 0;
        return 0;
    }
    // With 3 rows and row 1 removed, rows 1 and 2 take rows 2 and 3, and row 3 keeps its old
    // content beyond the new count of 2.
    for (int r = row; r < rows; ++r) s.Prep[r] = s.Prep[r + 1];
    s.PrepCount = rows - 1;
    return rows - 1;
}

float obstacleValue(const TySpan& s, int row, ObstacleField f) { return prepField(s, row, f); }

bool setObstacleValue(TySpan& s, int row, ObstacleField f, float value) {
    // Refused: the distance keeps its value (0 would drop the crossing from every calculation).
    if (f == ObstacleField::Lprep && !(value < s.Lpr)) return false;
    prepField(s, row, f) = value;
    return true;
}

void setObstacleKind(TySpan& s, int row, int kind) {
    checkSlot(row, kMaxPrep, "obstacle");
    s.Prep[row].TPrp = std::clamp(kind, 0, 12);
}

void sortObstaclesByHeight(TySpan& s, int rows) {
    rows = std::clamp(rows, 0, kMaxPrep);
    std::stable_sort(s.Prep.begin(), s.Prep.begin() + rows,
                     [](const TyPrep& a, const TyPrep& b) { return a.Hprep < b.Hprep; });
}

void sortObstaclesByKind(TySpan& s, int rows) {
    rows = std::clamp(rows, 0, kMaxPrep);
    std::stable_sort(s.Prep.begin(), s.Prep.begin() + rows,
                     [](const TyPrep& a, const TyPrep& b) { return a.TPrp > b.TPrp; });
}

// Only when the count is 0 does the right-hand side run and set it to 1; any other count is left
// alone and the result is false.
bool normalizeObstacleCount(TySpan& s) { return s.PrepCount == 0 && assign(s.PrepCount, 1); }

int profileCount(const TySpan& s) {
    int n = 0;
    while (n < kMaxProfile && s.Zem[n + 1].X > 0.001f) ++n;
    return n;
}

bool setProfileCount(TySpan& s, int m) {
    m = std::clamp(m, 0, kMaxProfile);
    bool changed = false;
    // Points 1..m are not touched; for m 3, points 4..10 are reset, and the result is true only if
    // one of them held something.
    for (int k = m + 1; k <= kMaxProfile; ++k) changed |= assign(s.Zem[k], ZemPoint{});
    return changed;
}

bool setProfilePoint(TySpan& s, int k, bool distance, float value) {
    checkSlot(k, kMaxProfile, "profile point");
    // `distance` selects X; otherwise the height H is written.
    return assign(distance ? s.Zem[k].X : s.Zem[k].H, value);
}

}  // namespace model
