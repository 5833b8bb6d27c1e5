#include "engine/ground_profile.h"

#include <utility>

#include "model/span_edits.h"

namespace engine {

namespace {

// The points the method adds for its measurements: mid-span for one measurement, the two
// measurement points for two. Points at the support cannot be profile points.
int measurementPoints(const model::TySpan& span, bool twoPointMethod, model::ZemPoint out[2]) {
    int n = 0;
    if (twoPointMethod) {
        for (int i = 1; i <= 2; ++i)
            if (span.ZamL[i] > 0.001f) out[n++] = {span.ZamHsea[i], span.ZamL[i]};
    } else {
        out[n++] = {span.HseaMid, span.Lpr / 2};
    }
    return n;
}

// Obstacles that become profile points: 1.. up to the first without a positive distance,
// never beyond the obstacle count.
int obstaclePoints(const model::TySpan& span) {
    int m = 0;
    while (m < span.PrepCount && m < 10 && span.Prep[m + 1].Lprep > 0) ++m;
    return m;
}

}  // namespace

std::optional<std::string> rebuildGroundProfile(model::TySpan& span, bool twoPointMethod, ProfileAdditions& added) {
    added.points.clear();
    if (!span.UseSea) return std::nullopt;
    if (!twoPointMethod && !hasMidSpanElevation(span)) throw SeaLevelMissing(0);
    if (int k = firstObstacleWithoutElevation(span); k > 0) throw SeaLevelMissing(k);
    const int n = model::profileCount(span);
    const int m = obstaclePoints(span);
    model::ZemPoint meas[2];
    const int q = measurementPoints(span, twoPointMethod, meas);
    // The ten slots must hold the user's points and every added one; a point that does not
    // fit is refused rather than left out.
    if (n + span.PrepCount >= 10 || n + m + q > 10) return std::string(kProfileLimitMessage);
    int count = n;
    for (int i = 1; i <= m; ++i) added.points.push_back({span.Prep[i].HseaPrep, span.Prep[i].Lprep});
    for (int i = 0; i < q; ++i) added.points.push_back(meas[i]);
    for (const auto& p : added.points) span.Zem[++count] = p;
    for (int pass = 1; pass < count; ++pass)
        for (int i = 1; i < count; ++i)
            if (span.Zem[i].X > span.Zem[i + 1].X) std::swap(span.Zem[i], span.Zem[i + 1]);
    return std::nullopt;
}

void removeAutoProfilePoints(model::TySpan& span, const ProfileAdditions& added) {
    if (added.points.empty()) return;
    for (const auto& p : added.points)
        for (int i = 1; i <= 10; ++i)
            if (span.Zem[i].H == p.H && span.Zem[i].X == p.X) {
                span.Zem[i] = {0, 0};
                break;
            }
    for (int pass = 0; pass < 9; ++pass)
        for (int i = 1; i <= 9; ++i)
            if (span.Zem[i].X == 0) {
                span.Zem[i] = span.Zem[i + 1];
                span.Zem[i + 1] = {0, 0};
            }
}

int firstObstacleWithoutElevation(const model::TySpan& span) {
    for (int i = 1; i <= 10; ++i) {
        if (span.Prep[i].Lprep <= 0.1f) return 0;
        if (span.Prep[i].HseaPrep == 0) return i;
    }
    return 0;
}

bool hasMidSpanElevation(const model::TySpan& span) { return span.HseaMid != 0; }

}  // namespace engine
