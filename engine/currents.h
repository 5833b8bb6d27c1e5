#pragma once
// The three permissible currents of a span in a weather, A, for the whole phase.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/context.h"
#include "engine/geometry.h"
#include "engine/heat_balance.h"
#include "engine/weather.h"
#include "model/records.h"

namespace engine {

inline constexpr float kSearchLimit = 5000;      // A per conductor
inline constexpr double kSearchTempLimit = 250;  // °C
inline constexpr double kSearchTempFloor = -50;  // °C

// Current that heats the conductor to its maximum temperature.
double getAmperMD(const model::TySpan& s, const Weather& w);
// Current that heats it to the configured long-term temperature.
double getAmperDD(const model::TySpan& s, const Weather& w, const CalcContext& ctx);

// What a clearance search found.
struct ClearanceSearch {
    float current = 0;         // per conductor, A
    double conductorTemp = 0;  // conductor temperature where the search stopped, °C
    bool operator==(const ClearanceSearch&) const = default;
};

// How an obstacle's clearance is judged. The permissible current itself and the
// temperature report take the signed value, so an object above the conductor allows no
// current; the span and line reports let a crossed overhead line, which may pass above the
// conductor, count by its distance from it.
enum class ObstacleRule { Signed, ReportDistance };
// The clearance above obstacle p as the rule judges it, m.
double judgedObstacleClearance(const model::TyPrep& p, double clearance, ObstacleRule rule);

// What the conductor temperature alone settles of a clearance search in the wind and ice of
// its span states, whatever the air temperature, sky and current: every state below
// keepBelow keeps the clearance, every one from failFrom to failTo fails it (none when
// failFrom > failTo). With ice no current keeps it.
struct ClearanceBand {
    double keepBelow = -std::numeric_limits<double>::infinity();
    double failFrom = std::numeric_limits<double>::infinity();
    double failTo = -std::numeric_limits<double>::infinity();
    bool ground = true;
};

// Where a search's current per conductor lies, A: lower <= current <= upper.
struct CurrentBounds {
    double lower = 0;
    double upper = kSearchLimit;
};
// The bounds of the smallest current of the searches whose bands are given, in the heat
// balance of one weather, found without searching: the steady temperature of a current is
// known to within 0.15 °C of the fixed point of the heat balance, and the steps of the
// search within one step of where the temperature crosses a band.
CurrentBounds currentBounds(const HeatBalance& heat, std::span<const ClearanceBand> bands);

// A search whose states computed as needed came out different from its literal steps
// (SearchMode::Checked): a fault of the program, not of the data.
class SearchMismatch : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// What the clearance searches of a span find that holds in every wind: a state's clearance
// depends on it through the catenary parameter σ/γ alone, so where each search's clearance
// meets its limit is found once. The searches of one span (the same geometry, line and
// context) in several winds may share it, one at a time.
class ClearanceShapes {
public:
    ClearanceShapes();
    ~ClearanceShapes();
    ClearanceShapes(const ClearanceShapes&) = delete;
    ClearanceShapes& operator=(const ClearanceShapes&) = delete;

private:
    friend class SpanClearances;
    struct Shape;
    std::vector<std::unique_ptr<Shape>> shapes_;
};

// The clearance searches of one span in the wind and ice of a weather, at any air
// temperature and current. A search raises the current per conductor in steps of 100, 10, 1
// and 0.1 A while the span, with the conductor at the temperature of that current, keeps the
// permissible clearance, each pass ending one step back; where not even zero current keeps
// it, the conductor temperature is lowered from the air temperature by 1 °C until it does.
//
// A state depends on the conductor temperature through the stress alone, and the clearance
// grows with the stress: each span state is computed once per stress, and only for
// stresses near the one where the clearance meets its limit; below a conductor temperature
// where the stress surely keeps it, not even the stress is solved. The stresses and that
// temperature are found once for all the air temperatures asked for. Where the numbers
// leave the range in which this is sure, the literal steps run.
class SpanClearances {
public:
    // shapes: those of the same span in other winds, to share.
    SpanClearances(const model::TyLine& line, const model::TySpan& s, const Weather& w, const CalcContext& ctx,
                   std::shared_ptr<ClearanceShapes> shapes = nullptr);
    ~SpanClearances();
    SpanClearances(const SpanClearances&) = delete;
    SpanClearances& operator=(const SpanClearances&) = delete;

    // w: the air temperature, wind direction, sky and current of a weather whose wind speed
    // and ice are those given above.
    // The largest current that keeps the ground clearance; at zero current the conductor
    // temperature that would keep it.
    ClearanceSearch ground(const Weather& w);
    // The same for obstacle k (1..10).
    ClearanceSearch obstacle(int k, ObstacleRule rule, const Weather& w);
    // The current per conductor that keeps every clearance (getAmperDDPrp): the ground's and,
    // when obstacle 1 lies more than 0.1 m from the first support, that of every obstacle,
    // judged by the signed clearance; at most kSearchLimit.
    float current(const Weather& w);
    // The bands of the ground search and of obstacle k's (currentBounds); where the searches
    // step literally, or their states are not sure to follow the temperature, nothing is
    // settled.
    ClearanceBand groundBand();
    ClearanceBand obstacleBand(int k, ObstacleRule rule);
    // The weather whose wind and ice the states are computed in.
    const Weather& mechanics() const { return mechanical_; }

private:
    struct Target;
    Target& target(int k, bool ground, ObstacleRule rule);
    ClearanceSearch search(Target& t, const Weather& w);
    ClearanceSearch literal(Target& t, const Weather& w, const SpanCalc& calc);
    std::optional<ClearanceSearch> fast(Target& t, const Weather& w);
    void prepare(Target& t);
    void prepareShape(Target& t);
    ClearanceBand band(Target& t);
    double lastTempWith(double sigma, bool above);
    double rawClearance(Target& t, double sigma);
    double judged(const Target& t, double raw) const;
    const HeatBalance& heat(const Weather& w);
    double conductorTemp(float I);

    const model::TyLine& line_;
    const model::TySpan& s_;
    const CalcContext& ctx_;
    std::shared_ptr<ClearanceShapes> shapes_;
    Weather mechanical_;
    SpanCalc calc_;
    std::unique_ptr<SpanCalc> literalCalc_;  // every sample of the ground clearance
    std::vector<std::unique_ptr<Target>> targets_;
    // The heat balance of the weather last asked for, and the conductor temperatures of the
    // first pass's currents 0, 100, ... 5000 A, which every search of that weather steps through.
    std::optional<Weather> weather_;
    std::optional<HeatBalance> heat_;
    std::array<double, 51> firstPass_{};
    std::array<bool, 51> firstPassKnown_{};
    // Whether the span's values are within the ranges a real line stays in; unknown until
    // the first search needs it.
    std::optional<bool> plausible_;
};

// One search of a span: SpanClearances for a single question.
ClearanceSearch searchGroundCurrent(const model::TyLine& line, const model::TySpan& s, const Weather& w,
                                    const CalcContext& ctx);
ClearanceSearch searchObstacleCurrent(const model::TyLine& line, const model::TySpan& s, int k, const Weather& w,
                                      const CalcContext& ctx, ObstacleRule rule);
// Largest current of the phase that keeps every permissible clearance (SpanClearances::current).
double getAmperDDPrp(const model::TyLine& line, const model::TySpan& s, const Weather& w, const CalcContext& ctx);

}  // namespace engine
