#pragma once
// A 300 m span of АС 240/32 on a 110 kV line, level supports, two crossings.
#include "catalogs/clearance_catalog.h"
#include "engine/context.h"
#include "engine/weather.h"
#include "model/records.h"

namespace fixtures {

// The span's design weather in air at Ta, wind v m/s at w degrees (under the span's sky, or
// the one given).
inline engine::Weather weather(const model::TySpan& s, double Ta, double v, double w, int sky) {
    engine::Weather x = engine::designWeather(s);
    x.airTemp = Ta;
    x.windSpeed = v;
    x.windAngle = w;
    x.sky = sky;
    return x;
}
inline engine::Weather weather(const model::TySpan& s, double Ta, double v, double w) {
    return weather(s, Ta, v, w, s.Tzv);
}
// The span's design weather at another air temperature.
inline engine::Weather at(const model::TySpan& s, double Ta) { return weather(s, Ta, s.Vv, s.Alfv); }

inline model::TyConductor ac240() {
    model::TyConductor c;
    c.Mark = "АС";
    c.SAlNom = 240;
    c.SStNom = 32;
    c.D = 2.16f;
    c.DSt = 0.72f;
    c.R20 = 0.1182f;
    c.AlfaR = 0.00403f;
    c.MAl = 668;
    c.MSt = 253;
    c.TMax = 90;
    return c;
}

inline model::TySpan span300() {
    model::TySpan s;
    s.Nop1 = "12";
    s.Nop2 = "13";
    s.Mpr = 1;
    s.Pr = ac240();
    s.Frz = 75050;
    s.Si = 8;
    s.Tv = 25;
    s.RegG = 2;
    s.RegV = 2;
    s.Lpr = 300;
    s.H1 = 120;
    s.H2 = 120;
    s.Hpr1 = 22;
    s.Hpr2 = 22;
    s.HseaMid = 120;
    s.AngP = 30;
    s.Fi = 55;
    s.Tvv = 25;
    s.Vv = 2;
    s.Alfv = 90;
    s.Iv = 400;
    s.TM = 1;
    s.PrepCount = 2;
    s.Prep[1] = {100, 5, 0, 120, 0, 9};  // road
    s.Prep[2] = {180, 8, 0, 120, 0, 6};  // 10 kV line
    s.Zam[1].DateTime = 46218.5;         // 2026-07-15
    return s;
}

inline model::TyLine line110() {
    model::TyLine l;
    l.NameFrom = "ПС А";
    l.NameTo = "ПС Б";
    l.UIndex = 4;
    l.SpanCount = 1;
    l.Spans.resize(2);
    l.Spans[1] = span300();
    return l;
}

inline catalogs::ClearanceTables tables() {
    catalogs::ClearanceTables t;
    const float ground[8][4] = {{23, 12, 10, 7.5f}, {15.5f, 8, 7, 5}, {11, 7.5f, 6.5f, 4.5f}, {8, 7, 6, 4},
                                {7, 6, 5, 3},       {7, 6, 5, 3},     {7, 6, 5, 3},           {7, 6, 5, 3}};
    const float lines[8] = {5, 5, 4, 4, 3, 3, 2, 2};
    const float objects[8][5] = {{12, 16, 20, 0, 0},         {8, 9, 9.5f, 11.5f, 12.5f}, {7.5f, 8.5f, 9, 11, 12},
                                 {5, 8, 8.5f, 10.5f, 11.5f}, {4, 7, 7.5f, 9.5f, 10.5f},  {3, 7, 7.5f, 9.5f, 10.5f},
                                 {3, 7, 7.5f, 9.5f, 10.5f},  {3, 7, 7.5f, 9.5f, 10.5f}};
    for (std::size_t v = 0; v < 8; ++v) {
        for (std::size_t k = 0; k < 4; ++k) t.GabGround[v][k] = ground[v][k];
        t.GabLines[v][0] = lines[v];
        for (std::size_t k = 0; k < 5; ++k) t.GabObjects[v][k] = objects[v][k];
    }
    catalogs::setDefaultRegions(t);
    return t;
}

// The tables, context and line most span calculations of the tests run in.
struct Env {
    catalogs::ClearanceTables t = tables();
    engine::CalcContext ctx{&t};
    model::TyLine line = line110();
};

}  // namespace fixtures
