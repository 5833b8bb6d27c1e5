// Reading the rows of both workbook layouts: the parsing of each column, the lookups, the
// messages with their row and column, the preview.
#include "engine/measurements.h"
#include "import_test_util.h"

using namespace excel;
using importtest::readRows;
using wb::Row;

namespace {

// A monostate value; merged through wb::with, it blanks the column it is given for.
wb::Value none() { return std::monostate{}; }
// A title row: the "from" name in column 1 and the "to" name in column 2.
Row title(const std::string& from, const std::string& to) { return {{1, from}, {2, to}}; }

}  // namespace

// Each case plants one bad value in the second data row, towers 13-14, after a good row 12-13.
// Data starts at sheet row 3, so every message names row 4 and the bad column. The reading stops
// there, and even the good row's record and preview are dropped.
TEST(ImportRows, EachMessageNamesItsRowAndColumn) {
    struct Case {
        ImportKind kind;
        int column;
        wb::Value value;
        std::string expect;
    };
    const auto one = ImportKind::OneMeasurement, two = ImportKind::TwoMeasurements;
    // conductorMessage receives the mark, the aluminium and steel sections, the span's towers and
    // the cell. Terrain values 0 and 5 get terrainMessage, while text or 2.5 are format errors. A
    // crossing kind without its distance names the distance column, which is 16 in the
    // one-measurement layout and 20 in the two-measurement layout.
    const Case cases[] = {
        {one, 1, std::string("14.30.15.13.2011"), badCellMessage(4, 1)},
        {one, 1, std::string("14.30.15.07"), badCellMessage(4, 1)},
        {one, 1, 40739.0, badCellMessage(4, 1)},  // a number that is not shown as a date
        {one, 2, std::string("1213"), badCellMessage(4, 2)},
        {one, 2, std::string("日-2"), badCellMessage(4, 2)},  // not storable in CP1251
        {one, 3, std::string("АС/999/39"), conductorMessage("АС", 999, 39, "13", "14", 4, 3)},
        {one, 3, std::string("АС/300/39.5"), conductorMessage("АС", 300, 39.5, "13", "14", 4, 3)},
        {one, 3, std::string("3хАС/300"), badCellMessage(4, 3)},
        {one, 3, std::string("25хАС/300/39"), badCellMessage(4, 3)},
        {one, 4, 0.0, terrainMessage(4, 4)},
        {one, 4, 5.0, terrainMessage(4, 4)},
        {one, 4, std::string("два"), badCellMessage(4, 4)},
        {one, 4, 2.5, badCellMessage(4, 4)},
        {one, 5, none(), badCellMessage(4, 5)},
        {one, 10, std::string("12a"), badCellMessage(4, 10)},
        {one, 15, std::string("Речка"), crossingKindMessage(4, 15)},
        {one, 15, std::string("ВЛ 10кВ"), badCellMessage(4, 16)},  // a crossing needs its distance
        {one, 21, true, badCellMessage(4, 21)},
        {one, 22, std::string("18/x"), badCellMessage(4, 22)},
        {one, 25, 4.0, badCellMessage(4, 25)},
        {one, 27, 0.0, badCellMessage(4, 27)},
        {one, 28, 8.0, badCellMessage(4, 28)},
        {two, 4, 5.0, terrainMessage(4, 4)},
        {two, 3, std::string("АС/240/33"), conductorMessage("АС", 240, 33, "13", "14", 4, 3)},
        {two, 11, none(), badCellMessage(4, 11)},
        {two, 19, std::string("Река"), crossingKindMessage(4, 19)},
        {two, 19, std::string("Железная дорога"), badCellMessage(4, 20)},
        {two, 31, 9.0, badCellMessage(4, 31)},
    };
    for (const auto& c : cases) {
        const Row good = c.kind == one ? wb::oneRow("12-13") : wb::twoRow("12-13");
        const Row bad = wb::with(c.kind == one ? wb::oneRow("13-14") : wb::twoRow("13-14"), {{c.column, c.value}});
        const auto r = readRows({good, bad}, c.kind);
        EXPECT_FALSE(r.ok) << c.expect;
        // joined ends each message with "\n", so exactly one message is expected.
        EXPECT_EQ(importtest::joined(r.messages), c.expect + "\n");
        EXPECT_TRUE(r.records.empty());
        EXPECT_TRUE(r.preview.empty());
    }
}

// Values the calculations refuse are refused where they are read, against the same table of
// ranges: the leftmost such cell stops the reading, with what is wrong with it.
TEST(ImportRows, ValuesTheCalculationsRefuseStopTheReadingAtTheirCell) {
    struct Case {
        ImportKind kind;
        int column;
        wb::Value value;
        // The record field that the range check names.
        const char* field;  // named in the second line of the message
    };
    const auto one = ImportKind::OneMeasurement, two = ImportKind::TwoMeasurements;
    // The same column can mean different fields in each layout: column 13 is Zem[1].X for one
    // measurement and ZamGab[2] for two.
    const Case cases[] = {
        {one, 5, 0.0, "Lpr"},    {one, 5, 1e9, "Lpr"},   {one, 6, -5.0, "Hpr1"},
        {one, 10, -1.0, "Hmid"}, {one, 21, -5.0, "Iv"},  {one, 22, std::string("500"), "Tvv"},
        {one, 23, 1e6, "Vv"},    {one, 26, 200.0, "Fi"}, {one, 13, 6000.0, "Zem[1].X"},
        {two, 5, 0.0, "Lpr"},    {two, 7, -5.0, "Hpr2"}, {two, 13, -3.0, "ZamGab[2]"},
        {two, 25, -5.0, "Iv"},   {two, 30, 200.0, "Fi"},
    };
    for (const auto& c : cases) {
        const Row good = c.kind == one ? wb::oneRow("12-13") : wb::twoRow("12-13");
        const Row bad = wb::with(c.kind == one ? wb::oneRow("13-14") : wb::twoRow("13-14"), {{c.column, c.value}});
        const auto r = readRows({good, bad}, c.kind);
        EXPECT_FALSE(r.ok) << c.field;
        ASSERT_EQ(r.messages.size(), 1u) << c.field;
        // The first line is the same badCellMessage a format error gives. The field name follows
        // on the next line.
        const std::string head = badCellMessage(4, c.column) + "\n";
        EXPECT_EQ(r.messages[0].substr(0, head.size()), head) << r.messages[0];
        EXPECT_NE(r.messages[0].find(c.field), std::string::npos) << r.messages[0];
        EXPECT_TRUE(r.records.empty());
    }
    // Two bad cells in one row: the leftmost one is named.
    const auto r = readRows({wb::with(wb::oneRow(), {{21, -5.0}, {6, -5.0}})});
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].substr(0, badCellMessage(3, 6).size()), badCellMessage(3, 6));
}

TEST(ImportRows, MessageTextsAsTheWindowShowsThem) {
    // The exact texts the window shows; spacing and punctuation are compared byte for byte.
    EXPECT_EQ(badCellMessage(4, 10),
              "Ячейка 4-10имеет неверный формат, исправьте ошибку и попробуйте снова импортировать данные");
    EXPECT_EQ(conductorMessage("АС", 999, 39, "13", "14", 4, 3),
              "Провод: АС/999/39 не найден.Пролёт: 13 - 14. Ячейка 4-3 имеет неверный формат, исправьте ошибку и "
              "попробуйте снова импортировать данные.");
}

TEST(ImportRows, AnEmptyTable) {
    // Two empty cases: no rows at all, and one row with only text in column 1. Both end with
    // kEmptyTable and nothing else.
    for (const auto& rows : {std::vector<Row>{}, std::vector<Row>{{{1, std::string("только дата")}}}}) {
        importtest::TempDir d;
        wb::writeXlsx(d.path / "e.xlsx", rows, 1);
        const auto r = readImportWorkbook(d.path / "e.xlsx", {}, importtest::shipped().conductors);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(importtest::joined(r.messages), std::string(kEmptyTable) + "\n");
    }
    // For a missing file, the reader's own message follows kOpenFailed after ": ".
    const auto r = readImportWorkbook("/nonexistent/book.xlsx", {}, importtest::shipped().conductors);
    EXPECT_EQ(importtest::joined(r.messages), std::string(kOpenFailed) + ": файл не открывается\n");
}

TEST(ImportRows, ConductorCellForms) {
    const struct {
        const char* cell;
        int mpr;
        float al, st;
    } cases[] = {
        {"2хАС/300/39", 2, 300, 39},  // Cyrillic х
        {"2ХАС/300/39", 2, 300, 39},  // Cyrillic Х
        {"2xАС/300/39", 2, 300, 39},  // Latin x
        {"2XАС/300/39", 2, 300, 39},  // Latin X
        {"3 х АС/240/32", 3, 240, 32}, {"АС/300/39", 1, 300, 39}, {" АС / 240 / 32 ", 1, 240, 32},
    };
    // The multiplier before the mark may be a Cyrillic or Latin x in either case, spaces may
    // surround each part, and a missing multiplier means 1.
    for (const auto& c : cases) {
        const auto r = readRows({wb::with(wb::oneRow(), {{3, std::string(c.cell)}})});
        ASSERT_TRUE(r.ok) << c.cell << importtest::joined(r.messages);
        const auto& rec = r.records.at(0);
        EXPECT_EQ(rec.Mpr, c.mpr) << c.cell;
        EXPECT_EQ(rec.Pr.Mark, "АС");
        EXPECT_EQ(rec.Pr.SAlNom, c.al);
        EXPECT_EQ(rec.Pr.SStNom, c.st);
        EXPECT_GT(rec.Pr.D, 2);  // the whole catalogue entry, not only the parsed numbers
        EXPECT_GT(rec.Frz, 70000);
    }
}

TEST(ImportRows, DatesAsTextAndAsDateCells) {
    const double expect = 40739 + 14.5 / 24;  // 15 July 2011, 14:30:00
    // Three forms: the text hour.minute.day.month.year, a date cell holding the same serial, and
    // padded text with a one-digit month. All must give the same serial within 1e-9.
    for (const wb::Value& v : {wb::Value(std::string("14.30.15.07.2011")), wb::Value(wb::Date{expect}),
                               wb::Value(std::string(" 14.30.15.7.2011 "))}) {
        const auto r = readRows({wb::with(wb::oneRow(), {{1, v}})});
        ASSERT_TRUE(r.ok) << importtest::joined(r.messages);
        EXPECT_NEAR(r.records[0].DateTime, expect, 1e-9);
        // The preview may keep the date as it was typed, so either spelling of the month is
        // accepted.
        EXPECT_EQ(r.preview[0].cells[0].find("15.07.2011") != std::string::npos ||
                      r.preview[0].cells[0].find("15.7.2011") != std::string::npos,
                  true);
    }
}

TEST(ImportRows, NumbersFromNumericCellsAndFromTextWithPointOrComma) {
    // Columns 5 and 6 are text with a comma and with a point, and column 7 is numeric. Column 22
    // holds "Ta/Tpr", split at "/" with either decimal sign in each part. Column 25 is text read
    // as an integer.
    const auto r = readRows({wb::with(wb::oneRow(), {{5, std::string("250,5")},
                                                     {6, std::string("21.5")},
                                                     {7, 22.25},
                                                     {22, std::string("18,5/30.5")},
                                                     {25, std::string("2")}})});
    ASSERT_TRUE(r.ok) << importtest::joined(r.messages);
    const auto& rec = r.records[0];
    EXPECT_EQ(rec.Lpr, 250.5f);
    EXPECT_EQ(rec.Hpr1, 21.5f);
    EXPECT_EQ(rec.Hpr2, 22.25f);
    EXPECT_EQ(rec.Ta, 18.5f);
    EXPECT_EQ(rec.Tpr, 30.5f);
    EXPECT_EQ(rec.Tzv, 2);
    const auto plain = readRows({wb::oneRow()});
    EXPECT_EQ(plain.records[0].Ta, plain.records[0].Tpr);  // without "/" the conductor is at air temperature
    EXPECT_EQ(plain.records[0].TM, 1);                     // terrain 2 is stored as 1
}

// Ground clearance (col 17), object height (col 18) and clearance to the object (col 19) complete
// one another: any one missing is derived from the other two, as in 10 + 6 = 16. With all three
// missing, each stays 0.
TEST(ImportRows, CrossingHeightsCompleteEachOther) {
    const struct {
        wb::Value gabZem, h, gab;
        float expGabZem, expH, expGab;
    } cases[] = {
        {none(), 10.0, 6.0, 16, 10, 6},  // only the object height and the clearance to it
        {16.0, none(), 6.0, 16, 10, 6},
        {16.0, 10.0, none(), 16, 10, 6},
        {none(), none(), none(), 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto r = readRows({wb::with(
            wb::oneRow(),
            {{15, std::string("Автомобильная дорога")}, {16, 100.0}, {17, c.gabZem}, {18, c.h}, {19, c.gab}})});
        ASSERT_TRUE(r.ok) << importtest::joined(r.messages);
        const auto& rec = r.records[0];
        // "Автомобильная дорога" is stored as TPer 9, and the distance in column 16 becomes LPer.
        EXPECT_EQ(rec.TPer, 9);
        EXPECT_EQ(rec.LPer, 100);
        EXPECT_EQ(rec.GabZemPer, c.expGabZem);
        EXPECT_EQ(rec.HPer, c.expH);
        EXPECT_EQ(rec.GabPer, c.expGab);
    }
    // The preview shows the completed values with two decimals.
    const auto r = readRows(
        {wb::with(wb::oneRow(), {{15, std::string("Автомобильная дорога")}, {16, 100.0}, {18, 10.0}, {19, 6.0}})});
    // Preview cells are zero-based, so index 16 is column 17, and it shows the derived 16 with two
    // decimals.
    EXPECT_EQ(r.preview[0].cells[16], "16.00");
    EXPECT_EQ(r.preview[0].cells[17], "10.00");
    EXPECT_EQ(r.preview[0].cells[18], "6.00");
    // Without a kind the crossing columns are not read at all.
    const auto ignored = readRows({wb::with(wb::oneRow(), {{16, std::string("мусор")}})});
    EXPECT_TRUE(ignored.ok);
    EXPECT_FALSE(ignored.records[0].HasCrossing);
}

TEST(ImportRows, AnEmptyDateRowIsReadPastAndLeavesNoRecord) {
    for (auto kind : {ImportKind::OneMeasurement, ImportKind::TwoMeasurements}) {
        const Row a = kind == ImportKind::OneMeasurement ? wb::oneRow("1-2") : wb::twoRow("1-2");
        const Row b = kind == ImportKind::OneMeasurement ? wb::oneRow("2-3") : wb::twoRow("2-3");
        // The middle row has a blank date and towers "9-9". It is read past with no message and no
        // record, but it stays in the preview, marked skipped. The third row keeps its own sheet
        // row, 5.
        const auto r = readRows({a, wb::with(a, {{1, none()}, {2, std::string("9-9")}}), b}, kind);
        ASSERT_TRUE(r.ok) << importtest::joined(r.messages);
        ASSERT_EQ(r.records.size(), 2u);
        EXPECT_EQ(r.records[0].Nop1, "1");
        EXPECT_EQ(r.records[1].Nop1, "2");
        EXPECT_EQ(r.records[1].SheetRow, 5);
        ASSERT_EQ(r.preview.size(), 3u);
        EXPECT_TRUE(r.preview[1].skipped);
        EXPECT_EQ(r.preview[1].cells[1], "9-9");
        // countLabel counts records, not preview rows: 2 out of 3.
        EXPECT_EQ(r.countLabel(), "Загруженно данных: 2");
    }
}

TEST(ImportRows, ThePreviewShowsEveryRowRead) {
    // 300 rows starting at sheet row 3 end at row 302. Each preview row has 29 cells.
    const auto r = readRows(std::vector<Row>(300, wb::oneRow()));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.preview.size(), 300u);
    EXPECT_EQ(r.preview.back().sheetRow, 302);
    EXPECT_EQ(r.preview.back().cells.size(), 29u);
}

TEST(ImportRows, TitleRowsOfAMultiLineWorkbookNameTheRowsBelow) {
    // The third argument turns on titles. Each title row gives a record marked Title and hands its
    // two names to the records below it, until the next title row.
    const auto r = readRows({title("ПС А", "ПС Б"), wb::oneRow("1-2"), title("ПС В", "ПС Г"), wb::oneRow("5-6")},
                            ImportKind::OneMeasurement, true);
    ASSERT_TRUE(r.ok) << importtest::joined(r.messages);
    ASSERT_EQ(r.records.size(), 4u);
    EXPECT_TRUE(r.records[0].Title);
    EXPECT_EQ(r.records[1].NameFrom, "ПС А");
    EXPECT_EQ(r.records[1].NameTo, "ПС Б");
    EXPECT_TRUE(r.records[2].Title);
    EXPECT_EQ(r.records[3].NameFrom, "ПС В");
    EXPECT_TRUE(r.preview[0].title);
    // Without the check box a title row is a row with a bad conductor cell.
    const auto single = readRows({title("ПС А", "ПС Б"), wb::oneRow("1-2")});
    // Without titles, the first row fails at column 1 of sheet row 3 and the reading stops there.
    EXPECT_EQ(importtest::joined(single.messages), badCellMessage(3, 1) + "\n");
}

TEST(ImportRows, TwoPointGeometryGivesTheTextOfTheLastFailingTest) {
    const std::string first = engine::kCheckFirstPoint, second = engine::kCheckSecondPoint;
    // A 100 m span; suspension points 120 m above sea level, ground at 100 m.
    const struct {
        double l1, l2, gab1, gab2;
        const char* expect;  // nullptr: passes
    } cases[] = {
        {30, 70, 14, 14.5, nullptr},  {50, 50, 14, 14.5, nullptr},  // both points at mid-span pass
        {60, 70, 14, 14.5, "first"},  {30, 120, 14, 14.5, "second"},
        {-1, 40, 14, 14.5, "second"},  // point 1 before the tower, then point 2 before mid-span
        {60, 40, 14, 14.5, "first"},   // point 2 before mid-span, then point 1 past it
        {30, 120, 30, 14.5, "first"},  // point 2 past the tower, then point 1 above its suspension
        {30, 70, 14, 25, "second"},    // point 2 above its suspension
    };
    // Each case gets its own towers n-(n+1). Every failing row adds the text of its failing test
    // followed by "from - to", in row order.
    std::vector<Row> rows;
    std::string expected;
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        const std::string towers = std::to_string(n) + "-" + std::to_string(n + 1);
        // Point 1 distance goes in column 12 and its clearance in column 10; point 2 uses columns
        // 15 and 13.
        rows.push_back(wb::with(wb::twoRow(towers), {{12, c.l1}, {15, c.l2}, {10, c.gab1}, {13, c.gab2}}));
        if (c.expect)
            expected += (std::string(c.expect) == "first" ? first : second) + towers.substr(0, towers.find('-')) +
                        " - " + towers.substr(towers.find('-') + 1) + "\n";
    }
    const auto r = readRows(rows, ImportKind::TwoMeasurements);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(importtest::joined(r.messages), expected);
    // The first two rows alone pass both tests.
    const auto good = readRows({rows[0], rows[1]}, ImportKind::TwoMeasurements);
    EXPECT_TRUE(good.ok);
}

TEST(ImportRows, TwoMeasurementColumnsAtTheirOwnPositions) {
    // In the two-measurement layout the crossing kind is in column 19 and the distance in 20. The
    // clearance to the object (22) and the object height (23) add up to the ground clearance, 9 +
    // 4 = 13, which the preview shows at index 20, column 21. "ВЛ 10кВ" is stored as TPer 6.
    const auto r = readRows(
        {wb::with(wb::twoRow(), {{19, std::string("ВЛ 10кВ")}, {20, 40.0}, {22, 9.0}, {23, 4.0}}), wb::twoRow("2-3")},
        ImportKind::TwoMeasurements);
    ASSERT_TRUE(r.ok) << importtest::joined(r.messages);
    const auto& a = r.records[0];
    EXPECT_EQ(a.GabZam1, 14);
    EXPECT_EQ(a.HseaZam1, 100);
    EXPECT_EQ(a.LZam1, 30);
    EXPECT_EQ(a.GabZam2, 14.5f);
    EXPECT_EQ(a.LZam2, 70);
    EXPECT_EQ(a.GabMin, 13);
    EXPECT_EQ(a.LMin, 50);
    EXPECT_EQ(a.TPer, 6);
    EXPECT_EQ(a.GabZemPer, 13);
    EXPECT_EQ(a.GabMid, 0);
    // A row without a crossing reads its current from column 25.
    EXPECT_EQ(r.records[1].I, 200);
    EXPECT_EQ(r.records[1].RegG, 3);
    EXPECT_EQ(r.preview[0].cells[20], "13.00");
}

TEST(ImportRows, LegacyXlsWorkbooksReadLikeXlsx) {
    // The .xls fixtures go through the same path as .xlsx. The first call leaves the layout at its
    // default, and the second asks for two measurements. newFileName is the file name without its
    // extension.
    const auto one =
        readImportWorkbook(importtest::fixture("one_measurement.xls"), {}, importtest::shipped().conductors);
    ASSERT_TRUE(one.ok) << importtest::joined(one.messages);
    ASSERT_EQ(one.records.size(), 3u);
    EXPECT_EQ(one.records[0].Mpr, 2);
    EXPECT_NEAR(one.records[0].DateTime, 40739 + 14.5 / 24, 1e-9);
    EXPECT_EQ(one.records[0].GabZemPer, 16);
    EXPECT_EQ(one.records[0].Ta, 18);
    EXPECT_EQ(one.records[0].Tpr, 25);
    EXPECT_NEAR(one.records[1].DateTime, 40740 + (9 * 60 + 15) / 1440.0, 1e-9);
    EXPECT_EQ(one.records[1].Lpr, 250.5f);
    EXPECT_EQ(one.records[1].Hpr1, 21.5f);
    EXPECT_EQ(one.records[2].Pr.SAlNom, 240);
    // The third preview row was read past, as an empty date row would be.
    EXPECT_TRUE(one.preview[2].skipped);
    EXPECT_EQ(one.newFileName, "one_measurement");
    const auto two = readImportWorkbook(importtest::fixture("two_measurements.xls"), {ImportKind::TwoMeasurements},
                                        importtest::shipped().conductors);
    ASSERT_TRUE(two.ok) << importtest::joined(two.messages);
    ASSERT_EQ(two.records.size(), 2u);
    EXPECT_EQ(two.records[0].TPer, 6);
    EXPECT_EQ(two.records[0].GabZemPer, 13);
    EXPECT_NEAR(two.records[0].DateTime, 43955 + 10 / 24.0, 1e-9);
    EXPECT_EQ(two.records[1].LZam2, 70);
}
