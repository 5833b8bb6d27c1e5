#pragma once
// The line the benchmarks measure: spans of 220..380 m of АС 240/32 on a 110 kV line, each
// with two crossings and one measurement.
#include "fixtures.h"

namespace bench {

inline model::TyLine measuredLine(int spans) {
    model::TyLine l = fixtures::line110();
    l.SpanCount = spans;
    l.Spans.resize(std::size_t(spans) + 1);
    for (int k = 1; k <= spans; ++k) {
        auto s = fixtures::span300();
        s.Lpr = float(220 + (k * 37) % 160);
        s.Hpr2 = float(20 + k % 5);
        s.Zam[1].Hmid = s.Hpr1 - 8.5f;
        s.Zam[1].Ta = 15;
        s.Zam[1].I = 200;
        s.Zam[1].Vw = 1;
        s.Zam[1].Alfw = 60;
        s.Prep[1].Lprep = s.Lpr / 3;
        s.Prep[2].Lprep = s.Lpr * 2 / 3;
        l.Spans[std::size_t(k)] = s;
    }
    return l;
}

}  // namespace bench
