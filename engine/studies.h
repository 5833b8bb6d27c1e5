#pragma once
// Quick studies of one span that need no clearance search: the conductor temperature and
// the maximum and long-term currents over a grid of air temperature, wind and current,
// and over latitude and orientation.
#include "engine/report.h"
#include "model/records.h"

namespace engine {

struct SeriesSettings {
    int NT = 1, NV = 1, NI = 1;    // points of air temperature, wind, current (1..100)
    float dT = 0, dV = 0, dI = 0;  // steps: °C, m/s, A of the whole phase
};

Report calculationSeries(const model::TySpan& s, float TDop, const SeriesSettings& settings);
// Latitude 0..90 by 5 (outer) and orientation 0..90 by 5 (inner); the span is not changed.
Report latitudeSweep(const model::TySpan& s, float TDop);

}  // namespace engine
