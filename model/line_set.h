#pragma once
// The line set: lines 1..LineCount, each with spans 1..SpanCount, and the current line
// and span. Element 0 of both arrays is never used.
#include <functional>
#include <vector>

#include "model/records.h"

namespace model {

struct LineSet {
    std::vector<TyLine> Lines = std::vector<TyLine>(1);
    int LineCount = 0;
    int CurLine = 0;
    Arr<int, 1, kMaxLines> CurSpan = [] {
        Arr<int, 1, kMaxLines> a;
        a.fill(1);
        return a;
    }();

    // What a new span copies as its conductor: catalogue entry 1 (empty without a catalogue).
    TyConductor NewSpanConductor;
    // Date of the measurement slot of a new span; tests fix it.
    std::function<double()> Now;

    TyLine& line(int k) { return Lines.at(std::size_t(k)); }
    const TyLine& line(int k) const { return Lines.at(std::size_t(k)); }
    TySpan& span(int l, int k) { return line(l).Spans.at(std::size_t(k)); }
    const TySpan& span(int l, int k) const { return line(l).Spans.at(std::size_t(k)); }
};

void InitSpan(LineSet& set, int line, int k);
void InitLine(LineSet& set, int k);
void AddLine(LineSet& set);
void InsertLine(LineSet& set, int k);
void DeleteLine(LineSet& set, int k);
void AddSpan(LineSet& set, int line);
void InsertSpan(LineSet& set, int line, int k);
void DeleteSpan(LineSet& set, int line, int k);

// Replaces the lines, keeping the new-span settings; sets line 1 and span 1 current.
void ReplaceLines(LineSet& set, std::vector<TyLine> lines);

// A default span/line as InitSpan/InitLine leave it.
TySpan DefaultSpan(const TyConductor& conductor, double now);
TyLine DefaultLine(const TyConductor& conductor, double now);

}  // namespace model
