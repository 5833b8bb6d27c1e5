#pragma once
// The layout of the export templates that both the template generator and the export rely
// on: where the rows of each element are, their labels, and the texts of the cells that
// name the limiting element. The formulas of the templates compute what the export also
// computes itself, so the two must agree.
namespace excel::layout {

// Line sheet: columns F..S hold the air temperatures −20, −15, …, +45 °C.
inline constexpr int kTemperatureCount = 14;
inline constexpr int kFirstTemperatureColumn = 6;           // F
inline constexpr int kLimitingColumn = 15;                  // O, +25 °C
inline constexpr int kLastColumn = 20;                      // T
constexpr int temperatureOf(int k) { return -20 + 5 * k; }  // °C, k = 0..13

// Element i (0..13) has its long-term row 5 + 2i and its emergency row 6 + 2i.
inline constexpr int kElementCount = 14;
inline constexpr int kFirstElementRow = 5;
constexpr int longTermRow(int i) { return kFirstElementRow + 2 * i; }
constexpr int emergencyRow(int i) { return kFirstElementRow + 2 * i + 1; }

struct Element {
    const char* label;  // the row label of the sheet
    const char* name;   // how the limiting texts name it
};
inline constexpr Element kElements[kElementCount] = {
    {"Провод ВЛ", "провод ВЛ"},
    {"Кабельная вставка", "кабельная вставка"},
    {"Ошиновка", "ошиновка 1"},
    {"Шины", "шины 1"},
    {"Выключатель", "выключатель 1"},
    {"Разъединитель", "разъединитель 1"},
    {"ВЧ заградитель", "ВЧ заградитель 1"},
    {"Трансформатор тока", "трансформатор тока 1"},
    {"Ошиновка", "ошиновка 2"},
    {"Шины", "шины 2"},
    {"Выключатель", "выключатель 2"},
    {"Разъединитель", "разъединитель 2"},
    {"ВЧ заградитель", "ВЧ заградитель 2"},
    {"Трансформатор тока", "трансформатор тока 2"},
};

// Smallest currents of each temperature column over the elements.
inline constexpr int kLongTermMinRow = 33;
inline constexpr int kEmergencyMinRow = 34;

// The cells naming the element that limits the line at +25 °C, and the working block of
// their formulas (name, long-term and emergency current at +25 °C of each element, rows
// kHelperRow..kHelperRow + 13), all inside A35:Q62, which the export clears.
inline constexpr int kLimitColumn = 17;  // Q
inline constexpr int kLongTermLimitRow = 35;
inline constexpr int kEmergencyLimitRow = 36;
inline constexpr int kHelperRow = 37;
// Q35 = kLongTermLimitText + name + kLongTermLimitEnd; Q36 likewise; "" when no element
// has a current at +25 °C.
inline constexpr const char* kLongTermLimitText = "ДДТН при +25 °С ограничивает ";
inline constexpr const char* kLongTermLimitEnd = "; ";
inline constexpr const char* kEmergencyLimitText = "АДТН при +25 °С ограничивает ";
inline constexpr const char* kEmergencyLimitEnd = ".";

// Minimal export sheet: A4 the line, B4..O4 and B5..O5 the two rows of smallest currents.
inline constexpr int kMinimalFirstColumn = 2;  // B

// Summary sheet: the head block A1:T5 of line l at rows kSummaryBlockRows·(l − 1) + 1..+5.
inline constexpr int kSummaryBlockRows = 34;
inline constexpr int kHeadRows = 5;

}  // namespace excel::layout
