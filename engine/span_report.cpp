/*
 * Builds the "Расчет режима" report of one span. spanRegimeReport checks for a measurement and a
 * determined initial stress, then works on a copy of the span. sectionsOf computes one SpanSection
 * per obstacle: currents, temperatures, the stress state and its violation flags. addSection then
 * turns each section into rows, red where a flag is set. Numeric rows pass through cells(), so a
 * non-finite value raises EngineError instead of printing. The summed violations of all sections
 * choose the blue verdict line.
 */
#include "engine/span_report.h"

#include <cmath>

#include "engine/currents.h"
#include "engine/heat_balance.h"
#include "engine/limits.h"
#include "model/format.h"

namespace engine {

namespace {

// Every row of this report goes through cells(): no number can push a table apart or print
// "inf" or "nan".
std::string format(std::string_view f, std::initializer_list<model::FmtArg> args) { return cells(f, args); }

// Indexed by Weather::sky; addSection prints one of these only for sky 0 to 3.
const char* const kSky[4] = {"   Учет солнечной радиации   - Ясно", "   Учет солнечной радиации   - Облачно",
                             "   Учет солнечной радиации   - Пасмурно ",
                             "   Учет солнечной радиации   - Вечернее или ночное время "};

// The permissible-temperature cell: "    > max  |" above the maximum temperature, 0 below zero.
std::string tempCell(double T, double Tmax, const char* numberFormat) {
    // All three results are twelve characters wide, the same as a ten-wide number followed by "
    // |", so the row keeps its width. With T = 95 and Tmax = 90 the cell reads "> max".
    if (T > Tmax) return "    > max  |";
    if (T < 0) return format("%10d", {0}) + " |";
    return format(numberFormat, {T}) + " |";
}

// Lines of dashes and blanks alone, which reportCellProblem takes as the width bound of the table
// rows below them.
const char* const kLine72 = " -----------------------------------------------------------------------";
const char* const kLine84 = " -----------------------------------------------------------------------------------";

}  // namespace

// Each true flag adds one, so a section that fails both stress and obstacle clearance counts 2.
int SpanSection::violations() const {
    return currentRed + mechanical.stress + mechanical.tension + mechanical.midClearance + mechanical.minClearance +
           obstacleRed;
}

namespace {

// The sections of the report, computed before any text is made.
std::vector<SpanSection> sectionsOf(const model::TyLine& line, model::TySpan& s, const CalcContext& ctx,
                                    SpanView& view) {
    std::vector<SpanSection> out;
    // A span without counted obstacles still gets one section, numbered 1.
    const int sections = s.PrepCount > 0 ? s.PrepCount : 1;
    const double Tmax = s.Pr.TMax, Tdd = ctx.TDop;
    const double sigmaP = permissibleStress(s);
    const double Fp = permissibleTension(s);
    const double G = permissibleGroundClearance(line, s, ctx);
    const Weather w = designWeather(s);
    const HeatBalance heat(s, w);
    // Kept across sections: they stay 0 until a section with an obstacle. A later section without
    // one carries the values of the last section that had one. They are printed only under an
    // obstacle.
    double Io = 0, To = 0;
    for (int k = 1; k <= sections; ++k) {
        // Each section's searches see the profile as the states drawn before them left it.
        SpanClearances clearances(line, s, w, ctx);
        SpanSection sec;
        sec.obstacle = k;
        const auto ground = clearances.ground(w);
        sec.Ig = ground.current;
        sec.Tg = ground.conductorTemp;
        sec.hasObstacle = s.Prep[k].Lprep > 0.1f;
        if (sec.hasObstacle) {
            const auto ob = clearances.obstacle(k, ObstacleRule::ReportDistance, w);
            Io = ob.current;
            To = ob.conductorTemp;
        }
        sec.Io = Io;
        sec.To = To;
        // The design current is shared by s.Mpr conductors: 600 A on 2 conductors heats each with
        // 300 A.
        sec.Tc = heat.conductorTemp(w.current / s.Mpr);
        // Drawing is asked for so that state.midClearance, which is set only on that path, is
        // filled for the mid-span ground row. Each call also replaces view, leaving it with the
        // last section.
        computeAndDrawSpan(s, k, true, sec.Tc, sec.state, &view);
        // The currents per conductor that heat it to the maximum temperature and to the long-term
        // temperature.
        sec.Imd = heat.currentPerConductor(Tmax);
        sec.Idd = heat.currentPerConductor(Tdd);
        sec.permissibleStress = sigmaP;
        sec.permissibleTension = Fp;
        sec.groundClearance = G;
        // The design current also breaks the rules when it heats the conductor beyond its
        // maximum temperature.
        sec.currentRed = currentViolated({sec.Ig, sec.hasObstacle, sec.Io, sec.Tc, Tmax});
        sec.mechanical = mechanicalViolations(s, sec.state, G);
        if (sec.hasObstacle) {
            sec.obstacleClearanceLimit = permissibleObstacleClearance(line, s, k, ctx);
            sec.judgedObstacleClearance =
                judgedObstacleClearance(s.Prep[k], sec.state.obstacleClearance, ObstacleRule::ReportDistance);
            // Judged by the report's distance rule: a judged 2.8 m under a limit of 3.0 m turns
            // the row red and counts one violation.
            sec.obstacleRed = sec.judgedObstacleClearance < sec.obstacleClearanceLimit;
        }
        out.push_back(sec);
    }
    return out;
}

void addSection(Report& r, const model::TyLine& line, const model::TySpan& s, const Weather& w, const CalcContext& ctx,
                const SpanSection& sec) {
    // Values per conductor times n give the second current row, which is added only for more than
    // one conductor. Imd = 400 A with n = 2 shows 800 A.
    const double n = s.Mpr;
    const double Tmax = s.Pr.TMax, Tdd = ctx.TDop;
    const SpanState& st = sec.state;
    const double G = sec.groundClearance;
    auto colour = [](bool red) { return red ? Colour::Red : Colour::Black; };
    r.add(format("Препятствие № %d", {sec.obstacle}));
    r.add("       Расчет режима ");
    r.add("       для ВЛ " + lineTitle(line));
    r.add("       Пролет " + s.Nop1 + " - " + s.Nop2);
    r.add("");
    r.add("       Исходные данные ");
    r.add(format("   Температура воздуха, оС   - %6.0f", {w.airTemp}));
    r.add(format("   Скорость ветра, м/с       - %6.1f", {w.windSpeed}));
    r.add(format("   Направление ветра, о      - %6.0f", {w.windAngle}));
    if (w.sky >= 0 && w.sky <= 3) r.add(kSky[w.sky]);
    if (w.iceWall > 0.1f) {
        r.add(format("   Стенка гололеда, см       - %6.2f", {w.iceWall}));
        r.add(format("   Плотность гололеда, г/см3 - %6.2f", {w.iceDensity}));
    }
    r.add("");
    r.add("       Результаты расчета");
    // Without an obstacle the narrower table has one clearance column. With one, the wider table
    // adds the column by the obstacle (Io, To).
    if (!sec.hasObstacle) {
        r.add(kLine72);
        r.add(" |                 |               |         Допустимые значения       |");
        r.add(" |     Параметр    |    Текущие    |-----------------------------------|");
        r.add(" |                 |    значения   |Максимально| Длительно |По габариту|");
        r.add(" |-----------------+---------------+-----------+-----------+-----------|");
        r.add(format(" |Ток в проводе, A |%14.0f |%10.0f |%10.0f |%10.0f |", {w.current / n, sec.Imd, sec.Idd, sec.Ig}),
              colour(sec.currentRed));
        if (s.Mpr > 1)
            r.add(format(" |Ток линии    , A |%14.0f |%10.0f |%10.0f |%10.0f |",
                         {w.current, n * sec.Imd, n * sec.Idd, n * sec.Ig}));
        // Only the current row is coloured. The temperature by ground clearance, and under an
        // obstacle the one by the obstacle, comes from tempCell, so a value above Tmax shows ">
        // max".
        r.add(format(" |Температура пров.|%14.2f |%10.0f |%10.0f |", {sec.Tc, Tmax, Tdd}) +
              tempCell(sec.Tg, Tmax, "%10.0f"));
        r.add(kLine72);
    } else {
        r.add(kLine84);
        r.add(" |                 |               |               Допустимые значения             |");
        r.add(" |                 |               |-----------------------------------------------|");
        r.add(" |    Параметр     |    Текущие    |           |           |      По габариту      |");
        r.add(" |                 |    значения   |Максимально| Длительно |-----------------------|");
        r.add(" |                 |               |           |           |  До земли |До пересеч.|");
        r.add(" |-----------------+---------------+-----------+-----------+-----------+-----------|");
        r.add(format(" |Ток в проводе, A |%14.0f |%10.0f |%10.0f |%10.0f |%10.0f |",
                     {w.current / n, sec.Imd, sec.Idd, sec.Ig, sec.Io}),
              colour(sec.currentRed));
        if (s.Mpr > 1)
            r.add(format(" |Ток линии    , A |%14.0f |%10.0f |%10.0f |%10.0f |%10.0f |",
                         {w.current, n * sec.Imd, n * sec.Idd, n * sec.Ig, n * sec.Io}));
        r.add(format(" |Температура пров.|%14.2f |%10.0f |%10.0f |", {sec.Tc, Tmax, Tdd}) +
              tempCell(sec.Tg, Tmax, "%10.1f") + tempCell(sec.To, Tmax, "%10.0f"));
        r.add(kLine84);
    }
    r.add("");
    r.add(kLine72);
    r.add(" |        Параметр           |  Текущие значения  | Допустимые значения|");
    r.add(" |---------------------------+--------------------+--------------------|");
    const MechanicalCheck& mech = sec.mechanical;
    // Each mechanical row is red by its own MechanicalCheck flag. The sag row has no limit, and
    // both ground rows compare with the same permissible clearance G.
    r.add(format(" |Напряжение в проводе,кГ/мм2| %18.2f | %18.2f |", {st.stress, sec.permissibleStress}),
          colour(mech.stress));
    r.add(format(" |Макс. тяжение провода,кГ   | %18.0f | %18.0f |", {st.maxTension, sec.permissibleTension}),
          colour(mech.tension));
    r.add(format(" |Стрела провеса , м         | %18.2f |                -   |", {st.sagMid}));
    r.add(format(" |Габарит до земли в сер., м | %18.2f | %18.2f |", {st.midClearance, G}), colour(mech.midClearance));
    r.add(format(" |Мин. габарит до земли, м   | %18.2f | %18.2f |", {st.minClearance, G}), colour(mech.minClearance));
    if (sec.hasObstacle)
        r.add(format(" |Габарит до препятствия, м  | %18.2f | %18.2f |",
                     {sec.judgedObstacleClearance, sec.obstacleClearanceLimit}),
              colour(sec.obstacleRed));
    r.add(kLine72);
}

}  // namespace

SpanReport spanRegimeReport(const model::TyLine& line, const model::TySpan& original, const CalcContext& ctx) {
    SpanReport out;
    // Either failure returns only a message, with an empty report and no sections.
    if (ctx.twoPointMethod && original.ZamGab[1] <= 0) {
        out.message = kEnterMeasurement;
        return out;
    }
    if (!initialStressDetermined(original)) {
        out.message = kNegativeStress;
        return out;
    }
    model::TySpan s = original;
    // A zero Lprep makes hasObstacle false (0 is not above 0.1), so section 1 prints the table
    // without an obstacle.
    if (s.PrepCount == 0) s.Prep[1].Lprep = s.Prep[1].Hprep = 0;  // the section of a span without obstacles
    out.sections = sectionsOf(line, s, ctx, out.view);
    const Weather w = designWeather(s);
    for (const SpanSection& sec : out.sections) {
        addSection(out.report, line, s, w, ctx, sec);
        out.violations += sec.violations();
    }
    // The same test as SpanReport::permitted().
    out.report.add(out.violations == 0 ? kVerdictYes : kVerdictNo, Colour::Blue);
    out.report.add("");
    return out;
}

}  // namespace engine
