#pragma once
// The weather and the line current a span is judged under. The reports take each span's
// design conditions; the export, the plots and the studies take other weather for the
// same span, and pass it instead of writing it into the span.
#include <optional>

#include "model/records.h"

namespace engine {

struct Weather {
    double airTemp = 0;     // Ta, °C
    double windSpeed = 0;   // v, m/s
    double windAngle = 90;  // between the wind and the span axis, degrees
    int sky = 0;            // 0 clear, 1 cloudy, 2 overcast, 3 evening or night (model::kClearnessText)
    double current = 0;     // of the line, the whole phase, A
    double iceWall = 0;     // b, cm
    double iceDensity = 0;  // ρ, g/cm³
};

// Tvv, Vv, Alfv, Tzv, Iv, Bgv and Gamma of the span.
Weather designWeather(const model::TySpan& s);

// The clearance searches run only without ice: wall and density both below 0.001. The
// stored values are singles, and so are the limits they are compared with.
inline bool withoutIce(const Weather& w) { return w.iceWall < 0.001f && w.iceDensity < 0.001f; }
// A state counts ice where wall and density both exceed 0.001.
inline bool iced(const Weather& w) { return w.iceWall > 0.001f && w.iceDensity > 0.001f; }

// The states of a span depend on the weather through its wind and ice (and, with ice,
// its air temperature); two weathers alike in these give the same states.
// A value that is not a number counts as the same as itself.
inline bool sameValue(double a, double b) { return a == b || (a != a && b != b); }
inline bool sameWindAndIce(const Weather& a, const Weather& b) {
    return sameValue(a.windSpeed, b.windSpeed) && sameValue(a.iceWall, b.iceWall) &&
           sameValue(a.iceDensity, b.iceDensity) && (!iced(a) || sameValue(a.airTemp, b.airTemp));
}

// What a calculation changes in the design weather of every span; what it leaves unset
// stays each span's own.
struct WeatherChange {
    std::optional<double> airTemp, windSpeed, windAngle;
    std::optional<int> sky;
    std::optional<double> current, iceWall, iceDensity;
    Weather of(const model::TySpan& s) const;
};

}  // namespace engine
