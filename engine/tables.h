#pragma once
// Coefficient tables of the load and heat models and their lookup rule.
namespace engine {

// The interpolation between (x1, y1) and (x2, y2): y1 when the nodes are closer than
// 0.001 (or reversed), 0 when x2 is not a number.
double interpolate(double x1, double y1, double x2, double y2, double x);

// Four-node table: below the first key its value, from the last key on its value,
// between keys the straight line.
struct Table4 {
    double x[4];
    double y[4];
    double operator()(double key) const;
};

// Wind-unevenness coefficient by wind speed, m/s.
inline constexpr Table4 kWindUnevenness{{20, 25, 30, 35}, {1.0, 0.85, 0.75, 0.7}};
// Span-length coefficient by span length, m.
inline constexpr Table4 kSpanLengthCoef{{50, 100, 150, 200}, {1.2, 1.1, 1.05, 1.0}};

// Monthly solar coefficient, January..December.
inline constexpr double kSolarMonthFactor[12] = {0.68, 0.71, 0.88, 0.89, 0.99, 1.0, 1.0, 0.9, 0.81, 0.77, 0.69, 0.65};
// Month 1..12 of a date stored as days since 1899-12-30.
int monthOfDate(double dateTime);
double solarMonthFactor(double dateTime);

}  // namespace engine
