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

const char* const kSky[4] = {"   Учет солнечной радиации   - Ясно", "   Учет солнечной радиации   - Облачно",
                             "   Учет солнечной радиации   - Пасмурно ",
                             "   Учет солнечной радиации   - Вечернее или ночное время "};

// The permissible-temperature cell: "    > max  |" above the maximum temperature, 0 below zero.
std::string tempCell(double T, double Tmax, const char* numberFormat) {
    if (T > Tmax) return "    > max  |";
    if (T < 0) return format("%10d", {0}) + " |";
    return format(numberFormat, {T}) + " |";
}

const char* const kLine72 = " -----------------------------------------------------------------------";
const char* const kLine84 = " -----------------------------------------------------------------------------------";

}  // namespace

SpanReport spanRegimeReport(const model::TyLine& line, const model::TySpan& original, const CalcContext& ctx) {
    SpanReport out;
    if (ctx.twoPointMethod && original.ZamGab[1] <= 0) {
        out.message = kEnterMeasurement;
        return out;
    }
    if (!initialStressDetermined(original)) {
        out.message = kNegativeStress;
        return out;
    }
    model::TySpan s = original;
    const int sections = s.PrepCount > 0 ? s.PrepCount : 1;
    if (s.PrepCount == 0) s.Prep[1].Lprep = s.Prep[1].Hprep = 0;  // the section of a span without obstacles
    const double n = s.Mpr;
    const double Tmax = s.Pr.TMax, Tdd = ctx.TDop;
    const double sigmaP = permissibleStress(s);
    const double Fp = permissibleTension(s);
    const double G = permissibleGroundClearance(line, s, ctx);
    const Weather w = designWeather(s);
    const HeatBalance heat(s, w);
    Report& r = out.report;
    double Io = 0, To = 0;
    for (int k = 1; k <= sections; ++k) {
        SpanSection sec;
        sec.obstacle = k;
        const auto ground = searchGroundCurrent(line, s, w, ctx);
        sec.Ig = ground.current;
        sec.Tg = ground.conductorTemp;
        sec.hasObstacle = s.Prep[k].Lprep > 0.1f;
        if (sec.hasObstacle) {
            const auto ob = searchObstacleCurrent(line, s, k, w, ctx, ObstacleRule::ReportDistance);
            Io = ob.current;
            To = ob.conductorTemp;
        }
        sec.Io = Io;
        sec.To = To;
        sec.Tc = heat.conductorTemp(w.current / n);
        computeAndDrawSpan(s, k, true, sec.Tc, sec.state, &out.view);
        sec.Imd = heat.currentPerConductor(Tmax);
        sec.Idd = heat.currentPerConductor(Tdd);
        sec.permissibleStress = sigmaP;
        sec.permissibleTension = Fp;
        sec.groundClearance = G;
        const SpanState& st = sec.state;

        r.add(format("Препятствие № %d", {k}));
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
        // The design current also breaks the rules when it heats the conductor beyond its
        // maximum temperature.
        const bool red = currentViolated({sec.Ig, sec.hasObstacle, sec.Io, sec.Tc, Tmax});
        const MechanicalCheck mech = mechanicalViolations(s, sec.state, G);
        if (!sec.hasObstacle) {
            r.add(kLine72);
            r.add(" |                 |               |         Допустимые значения       |");
            r.add(" |     Параметр    |    Текущие    |-----------------------------------|");
            r.add(" |                 |    значения   |Максимально| Длительно |По габариту|");
            r.add(" |-----------------+---------------+-----------+-----------+-----------|");
            r.add(format(" |Ток в проводе, A |%14.0f |%10.0f |%10.0f |%10.0f |",
                         {w.current / n, sec.Imd, sec.Idd, sec.Ig}),
                  red ? Colour::Red : Colour::Black);
            out.violations += red;
            if (s.Mpr > 1)
                r.add(format(" |Ток линии    , A |%14.0f |%10.0f |%10.0f |%10.0f |",
                             {w.current, n * sec.Imd, n * sec.Idd, n * sec.Ig}));
            r.add(format(" |Температура пров.|%14.2f |%10.0f |%10.0f |", {sec.Tc, Tmax, Tdd}) +
                  tempCell(sec.Tg, Tmax, "%10.0f"));
            r.add(kLine72);
        } else {
            sec.obstacleClearanceLimit = permissibleObstacleClearance(line, s, k, ctx);
            r.add(kLine84);
            r.add(" |                 |               |               Допустимые значения             |");
            r.add(" |                 |               |-----------------------------------------------|");
            r.add(" |    Параметр     |    Текущие    |           |           |      По габариту      |");
            r.add(" |                 |    значения   |Максимально| Длительно |-----------------------|");
            r.add(" |                 |               |           |           |  До земли |До пересеч.|");
            r.add(" |-----------------+---------------+-----------+-----------+-----------+-----------|");
            r.add(format(" |Ток в проводе, A |%14.0f |%10.0f |%10.0f |%10.0f |%10.0f |",
                         {w.current / n, sec.Imd, sec.Idd, sec.Ig, sec.Io}),
                  red ? Colour::Red : Colour::Black);
            out.violations += red;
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
        auto row = [&](std::string text, bool broken) {
            r.add(std::move(text), broken ? Colour::Red : Colour::Black);
            out.violations += broken;
        };
        row(format(" |Напряжение в проводе,кГ/мм2| %18.2f | %18.2f |", {st.stress, sigmaP}), mech.stress);
        row(format(" |Макс. тяжение провода,кГ   | %18.0f | %18.0f |", {st.maxTension, Fp}), mech.tension);
        row(format(" |Стрела провеса , м         | %18.2f |                -   |", {st.sagMid}), false);
        row(format(" |Габарит до земли в сер., м | %18.2f | %18.2f |", {st.midClearance, G}), mech.midClearance);
        row(format(" |Мин. габарит до земли, м   | %18.2f | %18.2f |", {st.minClearance, G}), mech.minClearance);
        if (sec.hasObstacle) {
            const double c = judgedObstacleClearance(s.Prep[k], st.obstacleClearance, ObstacleRule::ReportDistance);
            row(format(" |Габарит до препятствия, м  | %18.2f | %18.2f |", {c, sec.obstacleClearanceLimit}),
                c < sec.obstacleClearanceLimit);
        }
        r.add(kLine72);
        out.sections.push_back(sec);
    }
    r.add(out.violations == 0 ? kVerdictYes : kVerdictNo, Colour::Blue);
    r.add("");
    return out;
}

}  // namespace engine
