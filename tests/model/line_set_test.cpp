#include <gtest/gtest.h>

#include "model/line_set.h"

using namespace model;

namespace {

LineSet setWithLines(int lines, int spansInLine1) {
    LineSet set;
    set.Now = [] { return 46218.5; };
    set.NewSpanConductor.Mark = "АС";
    set.NewSpanConductor.SAlNom = 150;
    for (int i = 0; i < lines; ++i) {
        AddLine(set);
        set.line(set.LineCount).LineNo = set.LineCount;
    }
    for (int k = 1; k < spansInLine1; ++k) AddSpan(set, 1);
    for (int k = 1; k <= spansInLine1; ++k) set.span(1, k).Nop1 = std::to_string(k);
    return set;
}

std::vector<std::string> nops(const LineSet& set, int line) {
    std::vector<std::string> v;
    for (int k = 1; k <= set.line(line).SpanCount; ++k) v.push_back(set.span(line, k).Nop1);
    return v;
}

}  // namespace

TEST(LineSet, NewSpanDefaults) {
    auto set = setWithLines(1, 1);
    const TySpan& s = set.span(1, 1);
    EXPECT_EQ(s.Mpr, 1);
    EXPECT_EQ(s.RegG, 1);
    EXPECT_EQ(s.RegV, 1);
    EXPECT_EQ(s.RU, 1);
    EXPECT_EQ(s.Pr.Mark, "АС");
    EXPECT_EQ(s.Frz, 0);
    EXPECT_EQ(s.Zam[1].DateTime, 46218.5);
    for (int k = 2; k <= 10; ++k) EXPECT_EQ(s.Zam[k], TyZam{});
    EXPECT_EQ(s.ReservedT[1], -5);
    EXPECT_EQ(s.ReservedT[2], -40);
    EXPECT_EQ(s.ReservedT[3], 40);
    EXPECT_EQ(s.ReservedT[4], 5);
    for (int k = 1; k <= 11; ++k) EXPECT_EQ(s.Reserved1380[k], k);
    for (int k = 12; k <= 15; ++k) EXPECT_EQ(s.Reserved1380[k], 0);
    const TyLine& l = set.line(1);
    EXPECT_EQ(l.UIndex, 1);
    EXPECT_EQ(l.CountWireInBus1, 1);
    EXPECT_EQ(l.CountWireInBus4, 1);
    EXPECT_EQ(l.Spans.size(), 2u);
}

TEST(LineSet, SpanInsertAndDelete) {
    auto set = setWithLines(1, 3);
    InsertSpan(set, 1, 1);
    // Inserting at 1 puts a blank span first and pushes the others one place on; the new span
    // becomes current.
    EXPECT_EQ(nops(set, 1), (std::vector<std::string>{"", "1", "2", "3"}));
    EXPECT_EQ(set.CurSpan[1], 1);
    EXPECT_EQ(set.span(1, 1).Mpr, 1);  // the new span has its defaults, not the moved one's data

    set = setWithLines(1, 3);
    DeleteSpan(set, 1, 3);
    EXPECT_EQ(nops(set, 1), (std::vector<std::string>{"1", "2"}));
    // Deleting the current last span makes the one before it current.
    EXPECT_EQ(set.CurSpan[1], 2);

    set = setWithLines(1, 3);
    DeleteSpan(set, 1, 1);
    EXPECT_EQ(nops(set, 1), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(set.CurSpan[1], 1);
    // Deleting does not shrink Spans: three entries remain for two spans.
    EXPECT_EQ(set.line(1).Spans.size(), 3u);

    set = setWithLines(1, 1);
    DeleteSpan(set, 1, 1);  // the last span stays
    EXPECT_EQ(set.line(1).SpanCount, 1);
    EXPECT_EQ(set.CurSpan[1], 1);
}

TEST(LineSet, SpanLimitKeepsData) {
    auto set = setWithLines(1, kMaxSpans);
    set.span(1, kMaxSpans).Comm = "last";
    AddSpan(set, 1);
    // At kMaxSpans both calls leave SpanCount and the last span untouched, yet InsertSpan still
    // makes span 5 current.
    InsertSpan(set, 1, 5);
    EXPECT_EQ(set.line(1).SpanCount, kMaxSpans);
    EXPECT_EQ(set.span(1, kMaxSpans).Comm, "last");
    EXPECT_EQ(set.span(1, 5).Nop1, "5");
    EXPECT_EQ(set.CurSpan[1], 5);
}

TEST(LineSet, LineInsertAndDelete) {
    auto set = setWithLines(5, 2);
    DeleteLine(set, 5);
    EXPECT_EQ(set.LineCount, 4);
    EXPECT_EQ(set.CurLine, 4);
    EXPECT_EQ(set.Lines.size(), 5u);

    InsertLine(set, 1);
    EXPECT_EQ(set.LineCount, 5);
    EXPECT_EQ(set.CurLine, 1);
    EXPECT_EQ(set.line(1).LineNo, 0);
    EXPECT_EQ(set.line(1).SpanCount, 1);
    EXPECT_EQ(set.line(2).LineNo, 1);
    EXPECT_EQ(set.line(2).SpanCount, 2);  // the moved line keeps its spans
    EXPECT_EQ(nops(set, 2), (std::vector<std::string>{"1", "2"}));

    // Lines own their spans: changing one never shows in another.
    set.span(2, 1).Comm = "only here";
    EXPECT_EQ(set.span(1, 1).Comm, "");

    DeleteLine(set, 2);
    // After the insert the LineNo values run 0 to 4, so deleting place 2 brings LineNo 2 into it.
    EXPECT_EQ(set.line(2).LineNo, 2);
    EXPECT_EQ(set.CurLine, 2);

    auto one = setWithLines(1, 1);
    DeleteLine(one, 1);
    // The only line is not deleted: LineCount stays 1.
    EXPECT_EQ(one.LineCount, 1);
    EXPECT_EQ(one.CurLine, 1);
}

TEST(LineSet, LineLimitOnlyMovesTheCurrentLine) {
    auto set = setWithLines(kMaxLines, 1);
    AddLine(set);
    EXPECT_EQ(set.LineCount, kMaxLines);
    EXPECT_EQ(set.CurLine, kMaxLines);
    InsertLine(set, 7);
    EXPECT_EQ(set.LineCount, kMaxLines);
    EXPECT_EQ(set.CurLine, 7);
    EXPECT_EQ(set.line(7).LineNo, 7);
}
