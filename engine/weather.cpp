/*
 * Builds the weather a span is judged under. designWeather copies the span's stored design
 * conditions, and WeatherChange::of starts from those and overwrites only the fields the change
 * sets, so unset ones stay the span's own.
 */
#include "engine/weather.h"

namespace engine {

Weather designWeather(const model::TySpan& s) {
    return {.airTemp = s.Tvv,
            .windSpeed = s.Vv,
            .windAngle = s.Alfv,
            .sky = s.Tzv,
            .current = s.Iv,
            .iceWall = s.Bgv,
            .iceDensity = s.Gamma};
}

Weather WeatherChange::of(const model::TySpan& s) const {
    Weather w = designWeather(s);
    if (airTemp) w.airTemp = *airTemp;
    if (windSpeed) w.windSpeed = *windSpeed;
    if (windAngle) w.windAngle = *windAngle;
    if (sky) w.sky = *sky;
    if (current) w.current = *current;
    if (iceWall) w.iceWall = *iceWall;
    if (iceDensity) w.iceDensity = *iceDensity;
    return w;
}

}  // namespace engine
