#pragma once
// Heating of the conductor from air temperature in steps of 0.1 min, until it settles or
// 100 min have passed.
#include <functional>

#include "engine/weather.h"
#include "model/records.h"

namespace engine {

inline constexpr float kTimeStep = 0.1f;  // min, single precision as the time is summed
inline constexpr float kTimeLimit = 100;  // min

// Heat capacity of one metre of conductor at temperature T, J/(m·K).
double heatCapacity(const model::TyConductor& c, double T);

struct HeatingResult {
    double T = 0;      // final temperature, °C
    double Tprev = 0;  // temperature at the start of the last step, °C
    int steps = 0;
};

// The weather's air temperature, wind and sky, current of one conductor I (A), solar
// factor x, settling tolerance (°C); perStep is called after each step with the temperature
// at its start.
HeatingResult heatingCurve(const model::TySpan& s, const Weather& w, double I, double x, double tolerance,
                           const std::function<void(double Tprev)>& perStep = {});

// The weather of measurement k (1..10): its air temperature, wind and sky.
Weather measurementWeather(const model::TyZam& z);
// Conductor temperature at the time of measurement k (1..10): the measured weather and
// current (undivided), the month's solar factor and the measurement's sky state. Writes
// Zam[k].Tpr.
void measurementConductorTemp(model::TySpan& s, int k = 1);

}  // namespace engine
