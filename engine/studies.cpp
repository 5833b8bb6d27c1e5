#include "engine/studies.h"

#include "engine/error.h"
#include "engine/heat_balance.h"
#include "model/format.h"

namespace engine {

using model::format;

namespace {
const char* const kDashes66 = "------------------------------------------------------------------";

// A permissible current that cannot be computed counts as none.
double currentOrZero(const model::TySpan& s, double T, double Ta, double v, double w) {
    try {
        return currentForConductorTemp(s, T, Ta, v, w);
    } catch (const EngineError&) {
        return 0;
    }
}
}  // namespace

Report calculationSeries(const model::TySpan& s, float TDop, const SeriesSettings& k) {
    Report r;
    r.add(kDashes66);
    r.add("|   Tв    |    v     |    I     |    Tпр   |    Iмд   |    Iмдд  |");
    r.add("|---------+----------+----------+----------+----------+----------|");
    const float n = float(s.Mpr);
    float T = s.Tvv;
    for (int i = 1; i <= k.NT; ++i) {
        float v = s.Vv;
        for (int j = 1; j <= k.NV; ++j) {
            float Ic = s.Iv / n;
            for (int m = 1; m <= k.NI; ++m) {
                const double Tpr = conductorTempForCurrent(s, T, v, s.Alfv, Ic);
                const double Imd = currentOrZero(s, s.Pr.TMax, T, v, s.Alfv);
                const double Imdd = currentOrZero(s, TDop, T, v, s.Alfv);
                r.add(
                    format("|%8.1f | %8.1f | %8.0f | %8.2f | %8.0f | %8.0f |", {T, v, double(n) * Ic, Tpr, Imd, Imdd}));
                Ic += k.dI / n;
            }
            v += k.dV;
        }
        T += k.dT;
    }
    r.add(kDashes66);
    return r;
}

Report latitudeSweep(const model::TySpan& span, float TDop) {
    model::TySpan s = span;
    Report r;
    r.add("----------------------------------------------------------------------------------------");
    r.add("|   Tв    |    v     |    I     |    Tпр   |    Iмд   |    Iмдд  |    шир.  |  ориен.  |");
    r.add("|---------+----------+----------+----------+----------+---------------------------------");
    const double n = s.Mpr;
    const double Ic = double(s.Iv) / n;
    for (int fi = 0; fi <= 90; fi += 5)
        for (int a = 0; a <= 90; a += 5) {
            s.Fi = float(fi);
            s.AngP = float(a);
            const double Tpr = conductorTempForCurrent(s, s.Tvv, s.Vv, s.Alfv, Ic);
            const double Imd = currentForConductorTemp(s, s.Pr.TMax, s.Tvv, s.Vv, s.Alfv);
            const double Imdd = currentForConductorTemp(s, TDop, s.Tvv, s.Vv, s.Alfv);
            r.add(format("|%8.1f | %8.0f | %8.0f | %8.2f | %8.0f | %8.0f | %8.0f | %8.0f |",
                         {s.Tvv, s.Vv, n * Ic, Tpr, Imd, Imdd, double(fi), double(a)}));
        }
    r.add(kDashes66);
    return r;
}

}  // namespace engine
