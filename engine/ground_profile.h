#pragma once
// Upkeep of a span's ground profile around a calculation: with heights above sea level in
// use, the obstacle crossings and the measurement point(s) become profile points for the
// calculation and are taken out again afterwards, so that stored files keep only the
// user's points.
#include <optional>
#include <string>
#include <vector>

#include "engine/error.h"
#include "model/records.h"

namespace engine {

inline constexpr const char* kProfileLimitMessage =
    "Количество препятствий и замеров профиля трассы не должно быть больше 9";

// Exactly the points a rebuild put into the profile, one entry per added point.
struct ProfileAdditions {
    std::vector<model::ZemPoint> points;
};

// A height above sea level the profile needs is not given (0): the ground there would be taken
// for 0 m above sea level, so no calculation goes on with it. obstacle: its number, 0 for the
// mid-span measurement.
class SeaLevelMissing : public EngineError {
public:
    explicit SeaLevelMissing(int obstacleNo)
        : EngineError("no height above sea level for the profile"), obstacle(obstacleNo) {}
    int obstacle;
};

// Adds the obstacle points and the measurement point(s) of the method to the profile when
// the span uses heights above sea level, and sorts it by distance. Returns the limit
// message when they do not fit (the profile is then unchanged and nothing is recorded).
// Throws SeaLevelMissing, the profile unchanged, when a point to add has no height above
// sea level; the heights are checked whenever the profile is built, whatever checks ran before.
std::optional<std::string> rebuildGroundProfile(model::TySpan& span, bool twoPointMethod, ProfileAdditions& added);
// Removes exactly the recorded points, one occurrence each, whatever the span's flags are
// by now, and closes the gaps; with nothing recorded the profile is left alone.
void removeAutoProfilePoints(model::TySpan& span, const ProfileAdditions& added);

// The profile extended for the lifetime of the scope.
class GroundProfileScope {
public:
    GroundProfileScope(model::TySpan& span, bool twoPointMethod)
        : span_(span), refused_(rebuildGroundProfile(span, twoPointMethod, added_)) {}
    ~GroundProfileScope() { removeAutoProfilePoints(span_, added_); }
    GroundProfileScope(const GroundProfileScope&) = delete;
    GroundProfileScope& operator=(const GroundProfileScope&) = delete;
    // The limit message when the profile could not be extended.
    const std::optional<std::string>& refused() const { return refused_; }

private:
    model::TySpan& span_;
    ProfileAdditions added_;
    std::optional<std::string> refused_;
};

// Number of the first obstacle (of those more than 0.1 m from the first support, in order)
// whose height above sea level is 0; 0 when there is none.
int firstObstacleWithoutElevation(const model::TySpan& span);
bool hasMidSpanElevation(const model::TySpan& span);

}  // namespace engine
