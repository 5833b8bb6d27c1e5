// The span edits of the pages and of the measurement, obstacle and profile windows.
#include <gtest/gtest.h>

#include "model/span_edits.h"
#include "model/text.h"

using namespace model;

namespace {

// Fills slots 1 to used; each gets a nonzero DateTime (45001, 45002, ...), which is what
// measurementCount counts, Hmid equal to its row, and Tzv cycling 1, 2, 3, 0.
TySpan seriesOf(int used) {
    TySpan s;
    for (int k = 1; k <= used; ++k) {
        s.Zam[k].DateTime = 45000 + k;
        s.Zam[k].Hmid = float(k);
        s.Zam[k].Tzv = k % 4;
    }
    return s;
}

}  // namespace

// setSpanText cuts to the field's length (Nop1 5, Comm 100) and returns whether the text changed,
// so storing "12345" a second time returns false; a character CP1251 lacks throws, and Nop2 stays
// empty.
TEST(SpanEdits, TextsAreCutToTheirFieldsAndRefuseWhatCp1251Lacks) {
    TySpan s;
    EXPECT_TRUE(setSpanText(s, SpanText::Nop1, "123456789"));
    EXPECT_EQ(s.Nop1, "12345");
    EXPECT_FALSE(setSpanText(s, SpanText::Nop1, "12345"));
    EXPECT_TRUE(setSpanText(s, SpanText::Comm, std::string(150, 'x')));
    EXPECT_EQ(s.Comm.size(), 100u);
    EXPECT_THROW(setSpanText(s, SpanText::Nop2, "☃"), TextError);
    EXPECT_EQ(s.Nop2, "");
}

// Values outside a choice's range are clamped to its nearest limit (Mpr 0 becomes 1, 25 becomes
// 20), and UseSea stores any nonzero value as 1.
TEST(SpanEdits, ChoicesStayWithinTheirRanges) {
    struct Case {
        SpanChoice which;
        int given, stored;
    } cases[] = {{SpanChoice::Mpr, 0, 1},    {SpanChoice::Mpr, 25, 20}, {SpanChoice::TM, 5, 3},
                 {SpanChoice::RegG, 0, 1},   {SpanChoice::RegV, 9, 7},  {SpanChoice::Tzv, -1, 0},
                 {SpanChoice::UseSea, 5, 1}, {SpanChoice::UseSea, 0, 0}};
    for (const auto& c : cases) {
        TySpan s;
        setSpanChoice(s, c.which, c.given);
        EXPECT_EQ(spanChoice(s, c.which), c.stored) << c.given;
    }
}

// The span's own nonzero AlfaR (0.004) wins over the entry's 0.00403, while a default TySpan takes
// the entry's; an identical second call returns false.
TEST(SpanEdits, ConductorKeepsTheSpansResistanceCoefficientUnlessItHasNone) {
    TyConductor entry;
    entry.Mark = "АС";
    entry.SAlNom = 240;
    entry.AlfaR = 0.00403f;
    TySpan s;
    s.Pr.AlfaR = 0.004f;
    EXPECT_TRUE(setConductor(s, entry, 75050));
    EXPECT_EQ(s.Pr.Mark, "АС");
    EXPECT_EQ(s.Pr.SAlNom, 240);
    EXPECT_EQ(s.Pr.AlfaR, 0.004f);
    EXPECT_EQ(s.Frz, 75050);
    EXPECT_FALSE(setConductor(s, entry, 75050));
    TySpan bare;
    setConductor(bare, entry, 1);
    EXPECT_EQ(bare.Pr.AlfaR, 0.00403f);
}

// Spans has SpanCount + 1 entries so that spans 1 to 3 are indexed by number; span 2 is copied to
// 1 and 3. Each group copies only its own fields: Conductor leaves RegG alone, and Regions leaves
// UseSea alone.
TEST(SpanEdits, CopyToAllSpansCopiesItsGroupOnly) {
    TyLine line;
    line.SpanCount = 3;
    line.Spans.resize(4);
    TySpan& src = line.Spans[2];
    src.Pr.Mark = "М";
    src.Mpr = 3;
    src.TM = 2;
    src.Frz = 5;
    src.RegG = 4;
    src.RegV = 5;
    src.UseSea = 1;
    src.Tvv = 30;
    src.Vv = 2;
    src.Alfv = 45;
    src.Iv = 600;
    src.Bgv = 1;
    src.Gamma = 0.9f;
    src.Tzv = 3;
    src.Fi = 55;
    EXPECT_TRUE(copyToAllSpans(line, 2, SpanGroup::DesignConditions));
    EXPECT_EQ(line.Spans[1].Tzv, 3);
    EXPECT_EQ(line.Spans[3].Iv, 600);
    EXPECT_EQ(line.Spans[3].Gamma, 0.9f);
    EXPECT_EQ(line.Spans[1].Mpr, 0);  // other fields stay
    EXPECT_EQ(line.Spans[1].Fi, 0);
    // Every target already matches, so nothing changes and the call returns false.
    EXPECT_FALSE(copyToAllSpans(line, 2, SpanGroup::DesignConditions));
    copyToAllSpans(line, 2, SpanGroup::Conductor);
    EXPECT_EQ(line.Spans[3].Pr.Mark, "М");
    EXPECT_EQ(line.Spans[3].Mpr, 3);
    EXPECT_EQ(line.Spans[3].TM, 2);
    EXPECT_EQ(line.Spans[3].Frz, 5);
    EXPECT_EQ(line.Spans[3].RegG, 0);
    copyToAllSpans(line, 2, SpanGroup::Regions);
    EXPECT_EQ(line.Spans[1].RegG, 4);
    EXPECT_EQ(line.Spans[1].RegV, 5);
    EXPECT_EQ(line.Spans[1].UseSea, 0);
    copyToAllSpans(line, 2, SpanGroup::UseSea);
    EXPECT_EQ(line.Spans[3].UseSea, 1);
}

// With slot 4 cleared, six filled slots count as 3, because counting never reaches slots 5 and 6.
TEST(SpanEdits, MeasurementCountStopsAtTheFirstUnusedSlot) {
    EXPECT_EQ(measurementCount(seriesOf(0)), 0);
    EXPECT_EQ(measurementCount(seriesOf(10)), 10);
    TySpan gap = seriesOf(6);
    gap.Zam[4].DateTime = 0;
    EXPECT_EQ(measurementCount(gap), 3);
}

// Both calls return the row they filled, or 0 when all ten slots are in use, and then the span is
// left unchanged; addMeasurement fills row count + 1 and sets only its DateTime.
TEST(SpanEdits, AddAndInsertStopAtTenMeasurements) {
    TySpan full = seriesOf(10);
    const TySpan before = full;
    EXPECT_EQ(addMeasurement(full, 46000), 0);
    EXPECT_EQ(insertMeasurement(full, 1, 46000), 0);
    EXPECT_EQ(full, before);

    TySpan s = seriesOf(2);
    s.Zam[3].Hmid = 7;  // left over in the unused slot
    EXPECT_EQ(addMeasurement(s, 46000.5), 3);
    EXPECT_EQ(s.Zam[3].DateTime, 46000.5);
    EXPECT_EQ(s.Zam[3].Hmid, 7);  // the other fields keep what the slot held
}

// The one free slot lets rows 1 to 9 shift down to 2 to 10; the new row 1 gets the DateTime and
// Hmid 0 but keeps the Tzv it held before.
TEST(SpanEdits, InsertAtRowOneOfNineMovesEveryMeasurementDown) {
    TySpan s = seriesOf(9);
    const TySpan before = s;
    EXPECT_EQ(insertMeasurement(s, 1, 46000), 1);
    for (int k = 2; k <= 10; ++k) EXPECT_EQ(s.Zam[k], before.Zam[k - 1]) << k;
    EXPECT_EQ(s.Zam[1].DateTime, 46000);
    EXPECT_EQ(s.Zam[1].Hmid, 0);
    EXPECT_EQ(s.Zam[1].Tzv, before.Zam[1].Tzv);
    EXPECT_EQ(measurementCount(s), 10);
}

// Deleting row 1 of 3 clears the DateTime of slot 3, so the count drops to 2; with no measurements
// left, delete returns false.
TEST(SpanEdits, DeleteMovesTheFollowingUpAndClearsTheFreedSlot) {
    TySpan s = seriesOf(3);
    EXPECT_TRUE(deleteMeasurement(s, 1));
    EXPECT_EQ(s.Zam[1].Hmid, 2);
    EXPECT_EQ(s.Zam[2].Hmid, 3);
    EXPECT_EQ(s.Zam[3].DateTime, 0);
    EXPECT_EQ(s.Zam[3].Tzv, 3);  // the sky state stays
    EXPECT_EQ(measurementCount(s), 2);
    TySpan one = seriesOf(1);
    EXPECT_TRUE(deleteMeasurement(one, 1));
    EXPECT_EQ(measurementCount(one), 0);
    EXPECT_FALSE(deleteMeasurement(one, 1));
}

// HseaMid is a single span value shown on every row, so setting it through row 2 makes rows 1 to 3
// read 140; Ta is kept per row, and row 11 is out of range.
TEST(SpanEdits, SeaLevelOfTheMeasurementGridIsTheSpans) {
    TySpan s = seriesOf(3);
    EXPECT_TRUE(setMeasurementValue(s, 2, ZamField::HseaMid, 140));
    EXPECT_EQ(s.HseaMid, 140);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(measurementValue(s, k, ZamField::HseaMid), 140);
    setMeasurementValue(s, 2, ZamField::Ta, 21);
    EXPECT_EQ(s.Zam[2].Ta, 21);
    EXPECT_THROW(setMeasurementValue(s, 11, ZamField::Ta, 1), std::out_of_range);
}

// The second argument is the number of points in use: the last of them must have a nonzero ZamL,
// and 10 means Full. Deleting point 1 shifts ZamL, ZamGab and ZamHsea up (ZamL[1] goes from 10 to
// 20) and zeroes slot 10.
TEST(SpanEdits, MeasurementPointsNeedTheLastOneCompleteAndStopAtTen) {
    TySpan s;
    EXPECT_EQ(canAddMeasurementPoint(s, 0), PointAdd::Ok);
    s.ZamL[2] = 0;
    s.ZamGab[2] = 5;
    EXPECT_EQ(canAddMeasurementPoint(s, 2), PointAdd::LastIncomplete);
    s.ZamL[2] = 40;
    EXPECT_EQ(canAddMeasurementPoint(s, 2), PointAdd::Ok);
    EXPECT_EQ(canAddMeasurementPoint(s, 10), PointAdd::Full);

    for (int k = 1; k <= 10; ++k) s.ZamL[k] = float(10 * k), s.ZamGab[k] = float(k), s.ZamHsea[k] = 100;
    deleteMeasurementPoint(s, 1);
    EXPECT_EQ(s.ZamL[1], 20);
    EXPECT_EQ(s.ZamGab[2], 3);
    EXPECT_EQ(s.ZamL[10], 0);
    EXPECT_EQ(s.ZamGab[10], 0);
    EXPECT_EQ(s.ZamHsea[10], 0);
}

// With PrepCount 0 or 1, a first row at distance 0 is no row. addObstacle resets Prep[1] and sets
// the count to 1, but the row counts only once it is given a distance.
TEST(SpanEdits, FirstObstacleCountsOnceItHasADistance) {
    for (int count : {0, 1}) {
        TySpan s;
        s.Lpr = 100;
        s.PrepCount = count;
        s.Prep[1] = {5, 5, 5, 5, 5, 5};
        s.Prep[1].Lprep = 0;
        EXPECT_EQ(obstacleRows(s), 0);
        EXPECT_EQ(addObstacle(s, 0), 1);
        EXPECT_EQ(s.Prep[1], TyPrep{});
        EXPECT_EQ(s.PrepCount, 1);
        EXPECT_FALSE(hasObstacles(s));
        EXPECT_TRUE(setObstacleValue(s, 1, ObstacleField::Lprep, 25));
        EXPECT_EQ(obstacleRows(s), 1);
    }
}

// Against Lpr 100, the distances 100 and 120 are refused and the row keeps 50; values below Lpr, 0
// and negatives included, are stored.
TEST(SpanEdits, ObstacleDistanceMustBeShorterThanTheSpan) {
    struct Case {
        float distance;
        bool accepted;
    } cases[] = {{100, false}, {120, false}, {99.99f, true}, {-5, true}, {0, true}};
    for (const auto& c : cases) {
        TySpan s;
        s.Lpr = 100;
        s.Prep[1].Lprep = 50;
        EXPECT_EQ(setObstacleValue(s, 1, ObstacleField::Lprep, c.distance), c.accepted) << c.distance;
        EXPECT_EQ(s.Prep[1].Lprep, c.accepted ? c.distance : 50) << c.distance;
    }
    TySpan s;
    s.Lpr = 100;
    EXPECT_TRUE(setObstacleValue(s, 2, ObstacleField::Hprep, 500));  // only the distance is checked
    EXPECT_EQ(s.Prep[2].Hprep, 500);
}

// deleteObstacle takes the row and the number of rows shown, and returns the rows left: deleting
// row 2 of 4 moves rows 3 and 4 up and returns 3.
TEST(SpanEdits, ObstaclesStopAtTenAndDeleteAsTheGridShowsThem) {
    TySpan s;
    s.Lpr = 300;
    for (int r = 1; r <= 10; ++r) {
        EXPECT_EQ(addObstacle(s, r - 1), r);
        s.Prep[r].Lprep = float(10 * r);
        s.Prep[r].TPrp = r;
    }
    EXPECT_EQ(addObstacle(s, 10), 0);
    EXPECT_EQ(s.PrepCount, 10);

    TySpan four;
    four.PrepCount = 4;
    for (int r = 1; r <= 4; ++r) four.Prep[r].Lprep = float(r);
    EXPECT_EQ(deleteObstacle(four, 2, 4), 3);
    EXPECT_EQ(four.PrepCount, 3);
    EXPECT_EQ(four.Prep[2].Lprep, 3);
    EXPECT_EQ(four.Prep[3].Lprep, 4);
    EXPECT_EQ(four.Prep[4].Lprep, 4);  // beyond the count, as it was

    TySpan only;
    only.PrepCount = 1;
    only.Prep[1].Lprep = 25;
    EXPECT_EQ(deleteObstacle(only, 1, 1), 0);
    EXPECT_FALSE(hasObstacles(only));
}

// Lprep holds each row's original number. Ascending height gives rows 3 (3), 1 (9.5), 4 (9.5), 5
// (10) and 2 (12), and the two equal heights keep row 1 before row 4.
TEST(SpanEdits, SortsCompareNumbersAndKeepEqualOnesInOrder) {
    TySpan s;
    const float heights[] = {9.5f, 12, 3, 9.5f, 10};
    const int kinds[] = {4, 9, 4, 12, 0};
    for (int r = 1; r <= 5; ++r) {
        s.Prep[r].Lprep = float(r);  // the original row
        s.Prep[r].Hprep = heights[r - 1];
        s.Prep[r].TPrp = kinds[r - 1];
    }
    s.Prep[6].Hprep = -1;  // beyond the rows: not sorted in
    sortObstaclesByHeight(s, 5);
    const float byHeight[] = {3, 1, 4, 5, 2};
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(s.Prep[r].Lprep, byHeight[r - 1]) << r;
    EXPECT_EQ(s.Prep[6].Hprep, -1);
    sortObstaclesByKind(s, 5);
    const float byKind[] = {4, 2, 3, 1, 5};  // 12, 9, 4, 4 (row 3 before row 1 as sorted before), 0
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(s.Prep[r].Lprep, byKind[r - 1]) << r;
}

// Lowering the count from 5 to 3 resets points 4 and 5 to default and keeps point 3 (X 30);
// filling all ten slots raises the count to 10.
TEST(SpanEdits, ProfileCountLoweringDeletesThePointsBeyondIt) {
    TySpan s;
    for (int k = 1; k <= 5; ++k) s.Zem[k] = {float(100 + k), float(10 * k)};
    EXPECT_EQ(profileCount(s), 5);
    EXPECT_TRUE(setProfileCount(s, 3));
    EXPECT_EQ(profileCount(s), 3);
    EXPECT_EQ(s.Zem[4], ZemPoint{});
    EXPECT_EQ(s.Zem[5], ZemPoint{});
    EXPECT_EQ(s.Zem[3].X, 30);
    for (int k = 1; k <= 10; ++k) setProfilePoint(s, k, true, float(k));
    EXPECT_EQ(profileCount(s), 10);
}
