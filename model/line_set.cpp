/*
 * Keeps a LineSet's lines and spans in 1-based vectors sized count+1 while lines and spans are
 * added, inserted or deleted, and sets the current line and span after each edit. Each insert or
 * append first raises the count, makes room in the vector, then fills the slot with a default
 * record. That record is built from the set's NewSpanConductor and a date from its Now hook or the
 * clock. Deletes lower the count and keep the vector at count+1. At the limits (kMaxLines,
 * kMaxSpans, or a single remaining element) the edit is skipped, but the current position is still
 * set.
 */
#include "model/line_set.h"

#include <stdexcept>
#include <string>

#include "model/datetime.h"

namespace model {

namespace {
// Uses the set's Now hook when one is set, else the clock, so a test can fix the measurement date
// of every new span.
double nowOf(const LineSet& set) { return set.Now ? set.Now() : nowDateTime(); }

void checkLine(int k, int maxK) {
    if (k < 1 || k > maxK)
        throw std::out_of_range("line " + std::to_string(k) + " is outside 1.." + std::to_string(maxK));
}
void checkSpan(int k, int maxK) {
    if (k < 1 || k > maxK)
        throw std::out_of_range("span " + std::to_string(k) + " is outside 1.." + std::to_string(maxK));
}
}  // namespace

TySpan DefaultSpan(const TyConductor& conductor, double now) {
    TySpan s;
    s.Mpr = 1;
    s.Pr = conductor;
    s.Frz = 0;
    s.ReservedT[1] = -5;
    s.ReservedT[2] = -40;
    s.ReservedT[3] = 40;
    s.ReservedT[4] = 5;
    s.RegG = 1;
    s.RegV = 1;
    s.RU = 1;
    s.Zam[1].DateTime = now;  // exactly one measurement slot in use
    for (int i = 1; i <= 11; ++i) s.Reserved1380[i] = i;
    return s;
}

TyLine DefaultLine(const TyConductor& conductor, double now) {
    TyLine l;
    l.UIndex = 1;  // 500 kV
    l.SpanCount = 1;
    // Element 0 is the unused slot, so a line with one span needs two elements.
    l.Spans.resize(2);
    l.Spans[1] = DefaultSpan(conductor, now);
    l.CountWireInBus1 = l.CountWireInBus2 = l.CountWireInBus3 = l.CountWireInBus4 = 1;
    return l;
}

void InitSpan(LineSet& set, int line, int k) {
    TyLine& l = set.line(line);
    // The resize comes before the range check, so a SpanCount the caller has just raised already
    // has its slot; e.g. AddSpan on 3 spans raises SpanCount to 4, the vector grows to 5 elements
    // and slot 4 is filled.
    l.Spans.resize(std::size_t(l.SpanCount) + 1);
    checkSpan(k, l.SpanCount);
    l.Spans[std::size_t(k)] = DefaultSpan(set.NewSpanConductor, nowOf(set));
}

void InitLine(LineSet& set, int k) {
    // As in InitSpan, the vector is sized from LineCount first, so the slot for a freshly counted
    // line exists before it is checked and filled.
    set.Lines.resize(std::size_t(set.LineCount) + 1);
    checkLine(k, set.LineCount);
    set.Lines[std::size_t(k)] = DefaultLine(set.NewSpanConductor, nowOf(set));
}

void AddLine(LineSet& set) {
    if (set.LineCount < kMaxLines) {
        set.LineCount += 1;
        InitLine(set, set.LineCount);
    }
    set.CurLine = set.LineCount;
}

void InsertLine(LineSet& set, int k) {
    if (set.LineCount < kMaxLines) {
        // k may be one past the last line, which appends; with 3 lines k may run 1..4.
        checkLine(k, set.LineCount + 1);
        set.LineCount += 1;
        // The empty TyLine shifts lines k and above up by one, leaving LineCount+1 elements, so
        // InitLine's resize keeps the size and only overwrites slot k.
        set.Lines.insert(set.Lines.begin() + k, TyLine{});
        InitLine(set, k);
    }
    set.CurLine = k;
}

void DeleteLine(LineSet& set, int k) {
    // The last remaining line is never deleted; with one line left only the current line is set.
    if (set.LineCount > 1) {
        checkLine(k, set.LineCount);
        set.Lines.erase(set.Lines.begin() + k);
        set.LineCount -= 1;
        set.Lines.resize(std::size_t(set.LineCount) + 1);
    }
    set.CurLine = k > set.LineCount ? set.LineCount : k;
}

void AddSpan(LineSet& set, int line) {
    TyLine& l = set.line(line);
    if (l.SpanCount < kMaxSpans) {
        l.SpanCount += 1;
        InitSpan(set, line, l.SpanCount);
    }
    // CurSpan holds one entry per line; even when the span limit stops the add, the last span
    // becomes current.
    set.CurSpan[line] = l.SpanCount;
}

void InsertSpan(LineSet& set, int line, int k) {
    TyLine& l = set.line(line);
    if (l.SpanCount < kMaxSpans) {
        checkSpan(k, l.SpanCount + 1);
        l.SpanCount += 1;
        l.Spans.insert(l.Spans.begin() + k, TySpan{});
        InitSpan(set, line, k);
    }
    set.CurSpan[line] = k;
}

void DeleteSpan(LineSet& set, int line, int k) {
    TyLine& l = set.line(line);
    if (l.SpanCount > 1) {
        checkSpan(k, l.SpanCount);
        l.Spans.erase(l.Spans.begin() + k);
        l.SpanCount -= 1;
        l.Spans.resize(std::size_t(l.SpanCount) + 1);
        // Deleting the last span makes the new last span current; deleting span 4 of 4 leaves span
        // 3.
        if (k == l.SpanCount + 1) k = l.SpanCount;
    }
    set.CurSpan[line] = k;
}

void ReplaceLines(LineSet& set, std::vector<TyLine> lines) {
    // An empty vector gets its unused element 0, so LineCount becomes 0 rather than −1.
    if (lines.empty()) lines.resize(1);
    set.LineCount = int(lines.size()) - 1;
    set.Lines = std::move(lines);
    // An empty set has no current line; a stale number would point past its end.
    set.CurLine = set.LineCount > 0 ? 1 : 0;
    // Every entry is reset to span 1, including those of lines beyond LineCount.
    set.CurSpan.fill(1);
}

}  // namespace model
