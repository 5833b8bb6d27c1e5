/*
 * Derives a span's conductor stress from field measurements. checkMeasurements validates the data
 * and may flip UseSea. stressFromMeasurements takes the latest slot and then follows one of two
 * methods. The two-point method averages the fits of stressFromTwoPoints and resets the initial
 * state. Otherwise the mid-span clearance is turned into a sag, fitStressToSag finds a stress from
 * a parabola first guess, and changeState reduces it to air temperature without wind.
 */
#include "engine/measurements.h"

#include <algorithm>
#include <cmath>

#include "engine/error.h"
#include "engine/geometry.h"
#include "engine/state_equation.h"
#include "engine/tables.h"
#include "engine/transient.h"

namespace engine {

int latestMeasurement(const model::TySpan& s) {
    int m = 1;
    for (int k = 2; k <= 10; ++k)
        if (s.Zam[k].DateTime > s.Zam[m].DateTime) m = k;
    return m;
}

std::string checkMeasurements(bool twoPointMethod, model::TySpan& s) {
    const std::string spanNo = s.Nop1 + " - " + s.Nop2;
    const double L = s.Lpr, h1 = s.Hpr1, h2 = s.Hpr2, H1 = s.H1, H2 = s.H2;
    std::string msg;
    if (twoPointMethod) {
        const double l1 = s.ZamL[1], l2 = s.ZamL[2];
        // Checks run in order and each failure overwrites msg, so the last failing check is
        // reported. Point 1 must lie in [0, L/2] and point 2 in [L/2, L], and neither clearance
        // may exceed its tower's height.
        if (l1 < 0) msg = kCheckFirstPoint + spanNo;
        if (L / 2 > l2) msg = kCheckSecondPoint + spanNo;
        if (L / 2 < l1) msg = kCheckFirstPoint + spanNo;
        if (l2 > L) msg = kCheckSecondPoint + spanNo;
        if (double(s.ZamGab[1]) + s.ZamHsea[1] > h1 + H1) msg = kCheckFirstPoint + spanNo;
        if (double(s.ZamGab[2]) + s.ZamHsea[2] > h2 + H2) msg = kCheckSecondPoint + spanNo;
        return msg;
    }
    const double hm = s.Zam[latestMeasurement(s)].Hmid;
    const double mean = (H1 + h1 + H2 + h2) / 2;
    if (!s.UseSea) {
        // A clearance above the mean suspension height fails. The failure is dropped, and UseSea
        // switched on, if sea-level heights make it consistent.
        if ((h1 + h2) / 2 < hm) msg = kCheckMidSpan + spanNo;
        // Too high above flat ground, but consistent with the heights above sea level.
        if (!msg.empty() && hm + s.HseaMid < mean) {
            msg.clear();
            s.UseSea = 1;
        }
    } else {
        if (hm + s.HseaMid > mean) msg = kCheckMidSpan + spanNo;
        if (!msg.empty() && (h1 + h2) / 2 > hm) {
            msg.clear();
            s.UseSea = 0;
        }
    }
    return msg;
}

double measuredSagAt(const model::TySpan& s, int k) {
    // For example, suspension tops of 30 and 26 m give a mean of 28. With 2 m of ground and a 20 m
    // clearance, the sag is 6 m.
    return (double(s.H1) + s.Hpr1 + s.H2 + s.Hpr2) / 2 - groundElevationMid(s) - s.Zam[k].Hmid;
}

double fitStressToSag(const model::TySpan& s, double sigma, double measuredSag, double windSpeed, int maxSteps,
                      bool withFallback, SagFitMemo* memo) {
    const double L = s.Lpr, dh = suspensionDh(s);
    const double gm = specificLoad(s.Pr, 0, 0, windSpeed, L);
    double step = 0.1, computed = 0;
    // A catenary always sags: a measured sag below −0.01 m can never be met.
    if (measuredSag < -0.01 && !withFallback) throw EngineError("no stress reproduces the measured sag");
    // Clearly: past the fit's 0.01 m by more than the catenary's rounding. Stresses below
    // kMemoFloor are always computed (far down the catenary does not exist).
    constexpr double kClearly = 0.011, kMemoFloor = 0.01;
    // computed starts at 0, so a measured sag within 0.01 of zero returns the first guess
    // untouched.
    for (int i = 0; std::fabs(computed - measuredSag) > 0.01 &&
                    std::fabs(computed - measuredSag) > kRelativeTolerance * std::fabs(measuredSag);
         ++i) {
        // A step too small to change σ cannot bring the sag any closer either.
        // No positive stress reproduces a sag the search has driven the stress below zero for.
        if (i == maxSteps || sigma + step == sigma || !(sigma > 0)) {
            if (withFallback) break;
            throw EngineError("no stress reproduces the measured sag");
        }
        // Sag falls as stress grows. At or below memo->above the sag is known to be too large, so
        // a fake value stands in that keeps the search rising without a catenary.
        if (memo && sigma >= kMemoFloor && sigma <= memo->above) {
            computed = measuredSag + 1;
        } else if (memo && sigma >= kMemoFloor && sigma >= memo->below) {
            computed = measuredSag - 1;
        } else {
            const Catenary c = Catenary::of(sigma, gm, L, dh);
            computed = sagAt(c.sigma, c.gamma, c.f2, c.f1, c.s, L, (L - c.s) / 2);
            // The memo records only clear misses.
            if (memo && computed > measuredSag + kClearly) memo->above = std::max(memo->above, sigma);
            if (memo && computed < measuredSag - kClearly) memo->below = std::min(memo->below, sigma);
        }
        const double sign = computed > measuredSag ? 1 : -1;
        // On each reversal the step shrinks tenfold and flips, so 0.1 becomes −0.01 and then
        // 0.001.
        if ((step > 0) != (sign > 0)) step = -step / 10;
        sigma += step;
    }
    // sigma already holds the step taken after the last comparison.
    return finiteOr(sigma, "conductor stress");
}

double stressFromMeasurements(bool restore, model::TySpan& s, const CalcContext& ctx) {
    const int m = latestMeasurement(s);
    // Kept so that the Sag written below can be undone when restore is set.
    const model::TyZam saved = s.Zam[m];
    measurementConductorTemp(s, m);
    double result;
    if (ctx.twoPointMethod) {
        double sigma = stressFromTwoPoints(s, s.UseSea != 0);
        // A negative mean stress is clamped to zero.
        if (sigma < 0) sigma = 0;
        s.Si = static_cast<float>(sigma);
        s.Tv = 25;
        s.V = 0;
        s.Bg = 0;
        result = sigma;
    } else {
        const double L = s.Lpr;
        s.Zam[m].Sag = static_cast<float>(measuredSagAt(s, m));
        const double f = s.Zam[m].Sag;
        // The parabola's stress for that sag is where the search starts.
        double sigma = f != 0 ? L * L * fitStartLoad(s, ctx.tables()) / (8 * f) : 0;
        const model::TyZam& z = s.Zam[m];
        sigma = fitStressToSag(s, sigma, f, z.Vw, kStressSearchSteps, false);
        const double gm = specificLoad(s.Pr, 0, 0, z.Vw, L);
        const double gamma = specificLoad(s.Pr, 0, 0, 0, L);
        // The conductor temperature is used only when it exceeds the air temperature.
        const double Tm = (z.Tpr > 0 && z.Tpr > z.Ta) ? double(z.Tpr) : double(z.Ta);
        // Moves from the measured state (wind, Tm) to still air at Ta.
        result = changeState(s.Pr, sigma, gm, Tm, gamma, z.Ta, L, suspensionDh(s));
    }
    if (restore) s.Zam[m] = saved;
    return result;
}

double stressFromTwoPoints(const model::TySpan& s, bool useSea) {
    const double L = s.Lpr, dh = suspensionDh(s);
    // Heights are referred to the suspension point on the lower tower.
    const bool secondLower = s.H1 > s.H2;
    double sum = 0;
    int used = 0;
    for (int i = 1; i <= 2; ++i) {
        // Points at 0.001 m or less are skipped, and with none left the result is 0.
        if (!(s.ZamL[i] > 0.001f)) continue;
        const double gamma = specificLoad(s.Pr, s.Bgv, s.Gamma, s.Vv, L);
        double hm = s.ZamGab[i];
        if (useSea) hm += double(s.ZamHsea[i]) - std::min(double(s.H1), double(s.H2));
        // The search starts at 5 and steps down by 0.1. Each overshoot reverses the step and
        // scales it by 0.1.
        double sigma = 5, step = -0.1, hc = 0;
        for (int n = 0;; ++n) {
            const Catenary c = Catenary::of(sigma, gamma, L, dh);
            const double ref = secondLower ? c.A + c.f2 - s.Hpr2 : c.A + c.f1 - s.Hpr1;
            sigma += step;
            hc = conductorY(sigma, gamma, -c.s / 2 + s.ZamL[i]) - ref;
            if ((hc > hm && step > 0) || (hc < hm && step < 0)) step = -0.1 * step;
            // A step that no longer changes σ ends the search as a step below 1e-7 does.
            if (std::fabs(hc - hm) <= 1e-5 || std::fabs(step) <= 1e-7 || sigma + step == sigma) break;
            if (n + 1 >= kStressSearchSteps) throw EngineError("no stress reproduces the measured clearance");
        }
        sum += finiteOr(sigma, "conductor stress");
        ++used;
    }
    return used ? sum / used : 0;
}

}  // namespace engine
