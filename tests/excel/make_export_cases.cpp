// Line files for the export test that reads the workbooks with another program:
//   make_export_cases DEMO.ksr OUT_DIR
// Variants of the demo network, and the demo at each export condition so that the batch
// tool's own reports give the values the cells must hold.
#include <filesystem>
#include <iostream>

#include "excel/layout.h"
#include "model/line_file.h"

namespace fs = std::filesystem;
using namespace model;

namespace {

LineSet demoSet(const fs::path& demo) {
    LineSet set;
    ReplaceLines(set, ReadLineFile(demo));
    return set;
}

void write(const fs::path& p, const LineSet& set) { WriteLineFile(p, set); }

// Every span at air temperature T; with the source conditions, clear sky and 0.6 m/s across.
LineSet atTemperature(LineSet set, float T, bool source) {
    TyLine& l = set.line(1);
    for (int k = 1; k <= l.SpanCount; ++k) {
        TySpan& s = l.Spans[std::size_t(k)];
        s.Tvv = T;
        if (source) {
            s.Tzv = 0;
            s.Alfv = 90;
            s.Vv = 0.6f;
        }
    }
    return set;
}

// Span 1 carrying a bus record the way the export computes its rows.
LineSet busInSpan1(LineSet set, const TyConductor& bus, int wires, float T) {
    TySpan& s = set.line(1).Spans[1];
    s.Pr = bus;
    s.Mpr = wires;
    s.Alfv = 90;
    s.Vv = 0.6f;
    s.Tvv = T;
    return set;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_export_cases DEMO.ksr OUT_DIR\n";
        return 2;
    }
    try {
        const fs::path out = argv[2];
        fs::create_directories(out);
        const LineSet demo = demoSet(argv[1]);
        const TyLine& line = demo.line(1);
        for (int k = 0; k < excel::layout::kTemperatureCount; ++k) {
            const float T = float(excel::layout::temperatureOf(k));
            write(out / ("t" + std::to_string(k) + ".ksr"), atTemperature(demo, T, false));
            write(out / ("st" + std::to_string(k) + ".ksr"), atTemperature(demo, T, true));
            write(out / ("bus3_" + std::to_string(k) + ".ksr"), busInSpan1(demo, line.Bus3, line.CountWireInBus3, T));
            write(out / ("bus4one_" + std::to_string(k) + ".ksr"), busInSpan1(demo, line.Bus4, 1, T));
        }

        // Cable values, an empty bus mark, a wire count of 0, "no limit" values, an item
        // without a name, two conductors per phase.
        LineSet v = demo;
        TyLine& l = v.line(1);
        l.CableDDTN = 450.5f;
        l.CableADTN = 0;
        l.Bus2.Mark.clear();
        l.CountWireInBus4 = 0;
        for (int k = 1; k <= 13; ++k) {
            l.Switch2.DDTN[k] = 500000;
            l.Switch2.ADTN[k] = k == 13 ? 500000 : 600;
        }
        l.Minelayer1.FullName.clear();
        l.Transformer1.DDTN[13] = 777;
        l.Spans[1].Mpr = 2;
        write(out / "variants.ksr", v);

        // Both busbars fail alike.
        LineSet f = demo;
        f.line(1).Bus3.R20 = 0;
        f.line(1).Bus4.R20 = 0;
        write(out / "busfail.ksr", f);

        // A span without the ground elevation at mid-span.
        LineSet r = demo;
        r.line(1).Spans[3].HseaMid = 0;
        write(out / "reject.ksr", r);

        // Names that would leave the folder or hit a device.
        LineSet n = demo;
        n.line(1).NameFrom = "../ПС/Север";
        n.line(1).NameTo = "CON";
        write(out / "names.ksr", n);

        // Two lines for the summary.
        LineSet two = demo;
        TyLine second = demo.line(1);
        second.LineNo = 7;
        second.NameTo = "ПС Лесная";
        two.Lines.push_back(second);
        two.LineCount = 2;
        write(out / "two.ksr", two);
    } catch (const std::exception& e) {
        std::cerr << "make_export_cases: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
