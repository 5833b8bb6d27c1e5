#include "engine/state_equation.h"

#include <cmath>
#include <numbers>
#include <string_view>

#include "engine/error.h"
#include "engine/loads.h"
#include "engine/tables.h"

namespace engine {

namespace {
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

double elasticModulus(const model::TyConductor& c) {
    const double S1 = c.SAlNom, S2 = c.SStNom;
    auto composite = [&] {
        double n = S1 / S2;
        return (n * 6300 + 20000) / (n + 1);
    };
    double E;
    if (S1 != 0 && S2 != 0)
        E = composite();
    else if (S1 != 0)
        E = 6300;
    else
        E = 20000;
    const std::string_view m = c.Mark;
    if (startsWith(m, "АС")) E = composite();
    if (startsWith(m, "А") && !startsWith(m, "АС")) E = 6300;
    if (startsWith(m, "М") || m == "Бр") E = 13000;
    if (startsWith(m, "C") || startsWith(m, "ПC")) E = 20000;  // Latin C: steel ropes
    return finiteOr(E, "modulus of elasticity");
}

double thermalExpansionCoef(const model::TyConductor& c) {
    const double S1 = c.SAlNom, S2 = c.SStNom;
    const std::string_view m = c.Mark;
    auto composite = [&] {
        double n = S1 / S2;
        return (elasticModulus(c) * 1.2e-5 + n * 2.3e-5 * 6300) / (n * 6300 + 20000);
    };
    // Both sections present and no listed mark: a steel-aluminium conductor.
    double a = (S1 != 0 && S2 != 0) ? composite() : 0;
    if (S1 == 0) a = 1.2e-5;
    if (S2 == 0) a = 2.3e-5;
    if (m == "АС") a = composite();
    if (m == "А") a = 2.3e-5;
    if (m == "М" || m == "Бр") a = 1.7e-5;
    if (m == "C" || m == "ПC") a = 1.2e-5;
    return finiteOr(a, "thermal expansion coefficient");
}

namespace {
// σ0 − σ − (E·L²/24)·(γ0²/σ0² − γ²/σ²) − α·E·(t − t0), with E and α of the conductor.
double residualOf(double E, double alpha, double sigma, double sigma0, double gamma0, double t0, double gamma, double t,
                  double L) {
    return sigma0 - sigma - (E * L * L / 24) * (gamma0 * gamma0 / (sigma0 * sigma0) - gamma * gamma / (sigma * sigma)) -
           alpha * E * (t - t0);
}
}  // namespace

double stateResidual(const model::TyConductor& c, double sigma, double sigma0, double gamma0, double t0, double gamma,
                     double t, double L) {
    return residualOf(elasticModulus(c), thermalExpansionCoef(c), sigma, sigma0, gamma0, t0, gamma, t, L);
}

LowestPoint lowestPoint(double gamma, double sigma, double L, double dh) {
    if (!(sigma > 0) || !(gamma > 0) || !(L > 0))
        throw EngineError("the catenary needs a positive stress, load and span length");
    const double k = gamma / (2 * sigma);
    auto G = [&](double s) { return std::cosh(k * s) - std::cosh(k * (2 * L - s)) - dh * gamma / sigma; };
    double s = L + 2 * sigma * dh / (gamma * L);
    for (int i = 0; i < kLowestPointSteps; ++i) {
        double g = G(s);
        if (std::fabs(g) <= 1e-6) break;
        // Far from the root (a lowest point far outside the span) Newton crawls one unit
        // of k·s per step; G = 2·sinh(kL)·sinh(k(s − L)) − c has the root it crawls to.
        if (i == kLowestPointNewtonSteps || !std::isfinite(g)) {
            s = L + std::asinh(dh * gamma / sigma / (2 * std::sinh(k * L))) / k;
            break;
        }
        const double next = s - g / ((std::sinh(k * s) + std::sinh(k * (2 * L - s))) * k);
        // At the limit of double precision no further step can change s.
        if (next == s) break;
        s = next;
    }
    finiteOr(s, "equivalent span");
    if (!std::isfinite(G(s))) throw EngineError("the lowest point of the catenary cannot be found");
    return {s, 2 * L - s};
}

StateChange::StateChange(const model::TyConductor& c, double sigma0, double gamma0, double t0, double L, double dh)
    : E_(elasticModulus(c)),
      alpha_(thermalExpansionCoef(c)),
      sigma0_(sigma0),
      gamma0_(gamma0),
      t0_(t0),
      L_(L),
      dh_(dh) {
    const LowestPoint lp = lowestPoint(gamma0, sigma0, L, dh);
    const double k0 = gamma0 / (2 * sigma0);
    S0_ = finiteOr((sigma0 / gamma0) * (std::sinh(k0 * lp.s) + std::sinh(k0 * lp.s2)), "conductor length");
}

double StateChange::residual(double sigma, double gamma, double t) const {
    return residualOf(E_, alpha_, sigma, sigma0_, gamma0_, t0_, gamma, t, L_);
}

double StateChange::bisection(double gamma, double t) const {
    double lo = 0.1, hi = 20 * sigma0_, mid = lo;
    if (!std::isfinite(hi) || !std::isfinite(gamma) || !std::isfinite(t))
        throw EngineError("the state equation has no finite interval to search");
    double atLo = residual(lo, gamma, t);
    for (int i = 0; std::fabs(hi - lo) > 0.001 && std::fabs(hi - lo) > kRelativeTolerance * std::fabs(hi); ++i) {
        if (i == kBisectionSteps) throw EngineError("the state equation does not converge");
        mid = (hi + lo) / 2;
        const double atMid = residual(mid, gamma, t);
        // Signs taken as equal a little past zero: the search can step over the root there
        // and end above it, as it always has.
        const double P = atLo * atMid;
        if (std::fabs(P - std::fabs(P)) <= 1e-6) {
            lo = mid;
            atLo = atMid;
        } else {
            hi = mid;
        }
    }
    return mid;
}

double StateChange::parabolicTemp(double gamma, double sigma) const {
    // The residual is linear in t.
    return t0_ + residual(sigma, gamma, t0_) / (alpha_ * E_);
}

double StateChange::lowerEndResidual(double gamma, double t) const { return residual(0.1, gamma, t); }

bool StateChange::parabolicFrom(double gamma, double sigma) const {
    const double s = L_ + 2 * sigma * dh_ / (gamma * L_);
    const double u = gamma * s / (2 * sigma), w = gamma * (2 * L_ - s) / (2 * sigma);
    // Hyperbolic functions small enough for rounding to stay far below the refinement's
    // threshold of 0.001; they shrink as the stress grows.
    if (!(std::fabs(u) < 20 && std::fabs(w) < 20)) return false;
    return dh_ <= 0 || std::cosh(u) - std::cosh(w) - gamma * dh_ / sigma < 0.0005;
}

double StateChange::solve(double gamma, double t) const {
    const double L = L_, dh = dh_, S0 = S0_, E = E_, sigma0 = sigma0_;
    double sigma = bisection(gamma, t);
    double s = L + 2 * sigma * dh / (gamma * L);
    const double stretch = 1 + alpha_ * (t - t0_);
    // The hyperbolic functions at the two equivalent half-spans of a point (σ, s), each
    // computed once for the equations and their derivatives there.
    struct At {
        double sg, sp, su, sw, cu, cw;
    };
    auto at = [&](double sg, double sp) {
        const double u = gamma * sp / (2 * sg), w = gamma * (2 * L - sp) / (2 * sg);
        return At{sg, sp, std::sinh(u), std::sinh(w), std::cosh(u), std::cosh(w)};
    };
    auto F1 = [&](const At& p) {
        return p.su + p.sw - stretch * (gamma * S0 / E + gamma * S0 / p.sg - sigma0 * gamma * S0 / (E * p.sg));
    };
    auto F2 = [&](const At& p) { return p.cu - p.cw - gamma * dh / p.sg; };
    auto F1s = [&](const At& p) { return (p.cu - p.cw) * gamma / (2 * p.sg); };
    auto F1sigma = [&](const At& p) {
        const double sg = p.sg, sp = p.sp;
        return -p.cu * sp * gamma / (2 * sg * sg) - p.cw * (2 * L - sp) * gamma / (2 * sg * sg) -
               stretch * (sigma0 * gamma * S0 / (E * sg * sg) - gamma * S0 / (sg * sg));
    };
    // The parabolic solution stands when the catenary equations start out small or negative.
    const double u0 = gamma * s / (2 * sigma), w0 = gamma * (2 * L - s) / (2 * sigma);
    if (std::cosh(u0) - std::cosh(w0) - gamma * dh / sigma < 0.001) return finiteOr(sigma, "conductor stress");
    At p = at(sigma, s);
    if (F1(p) < 0.001) return finiteOr(sigma, "conductor stress");
    double dsigma = 1, ds = 1;
    auto moving = [&] {
        const double d = std::sqrt(dsigma * dsigma + ds * ds);
        return d > 0.001 && d > kRelativeTolerance * (std::fabs(sigma) + std::fabs(s));
    };
    for (int i = 0; moving(); ++i) {
        if (i == kChangeStateSteps) throw EngineError("the state change does not converge");
        const double F2s = (p.su + p.sw) * gamma / (2 * sigma);
        const double F2sigma = -p.su * s * gamma / (2 * sigma * sigma) +
                               p.sw * (2 * L - s) * gamma / (2 * sigma * sigma) + gamma * dh / (sigma * sigma);
        const double f1 = F1(p), f2 = F2(p);
        const double f1s = F1s(p), f1sigma = F1sigma(p);
        const double step = (f2 - F2s * f1 / f1s) / (-F2sigma + (F2s / f1s) * f1sigma);
        // A floating-point failure ends the refinement with the stress reached so far.
        if (!std::isfinite(step)) break;
        dsigma = step;
        sigma += dsigma;
        const At q = at(sigma, s);
        const double g1 = F1(q), g1s = F1s(q), g1sigma = F1sigma(q);
        const double dstep = -(g1sigma * dsigma + g1) / g1s;
        if (!std::isfinite(dstep)) break;
        ds = dstep;
        s += ds;
        p = at(sigma, s);
    }
    return finiteOr(sigma, "conductor stress");
}

double changeState(const model::TyConductor& c, double sigma0, double gamma0, double t0, double gamma, double t,
                   double L, double dh) {
    return StateChange(c, sigma0, gamma0, t0, L, dh).solve(gamma, t);
}

}  // namespace engine
