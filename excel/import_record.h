#pragma once
// One workbook row of the Excel imports, the columns of the two workbook layouts and the
// texts the imports show.
#include <cstdint>
#include <optional>
#include <string>

#include "model/records.h"

namespace excel {

// Spans with one clearance measured at mid-span, or with clearances at two points.
enum class ImportKind { OneMeasurement, TwoMeasurements };

inline constexpr int kColumnsOne = 29;
inline constexpr int kColumnsTwo = 33;
inline int columnCount(ImportKind k) { return k == ImportKind::OneMeasurement ? kColumnsOne : kColumnsTwo; }

// Rows 1 and 2 are headings; data start here.
inline constexpr int kFirstDataRow = 3;

// One parsed workbook row.
struct TyDataImportExcel {
    double DateTime = 0;  // days since 1899-12-30
    std::string Nop1, Nop2;
    model::TyConductor Pr;             // copied whole from the conductor catalogue
    std::int32_t TM = 0;               // terrain 0..3
    float Lpr = 0;                     // span length, m
    float Hpr1 = 0, Hpr2 = 0;          // suspension heights, m
    float H1 = 0, H2 = 0;              // tower elevations above sea level, m
    float GabMid = 0;                  // clearance to the ground at mid-span, m
    float HseaMid = 0;                 // height above sea level at mid-span, m
    float GabMin = 0;                  // smallest clearance to the ground, m
    float LMin = 0;                    // distance from the tower to the smallest clearance, m
    float HseaMin = 0;                 // height above sea level there, m
    float LPer = 0;                    // distance from the tower to the crossed object, m
    float HPer = 0;                    // height of the crossed object, m
    float GabPer = 0;                  // clearance conductor – crossed object, m
    float HseaPer = 0;                 // height above sea level at the crossing, m
    std::int32_t TPer = 0;             // kind of the crossed object 0..12
    float GabZemPer = 0;               // clearance conductor – ground at the crossing, m
    float I = 0;                       // line current, A
    float Ta = 0;                      // air temperature, °C
    float Tpr = 0;                     // conductor temperature, °C
    float Vw = 0;                      // wind speed, m/s
    std::int32_t Tzv = 0;              // sky state 0..3
    float Alfw = 0;                    // wind direction, degrees
    std::int32_t RegG = 0, RegV = 0;   // ice and wind regions
    float Fi = 0;                      // latitude, degrees
    std::string Zakl;                  // the conclusion, shown only
    float GabZam1 = 0, GabZam2 = 0;    // clearances at measurement points 1 and 2, m
    float LZam1 = 0, LZam2 = 0;        // distances to points 1 and 2, m
    float HseaZam1 = 0, HseaZam2 = 0;  // heights above sea level at points 1 and 2, m
    std::int32_t Mpr = 1;              // conductors per phase
    std::string NameFrom, NameTo;      // line ends, from the title row of a multi-line workbook

    // Beside the row's own fields: what the loading needs to know about it.
    bool Title = false;        // a title row of a multi-line workbook: names only
    bool HasCrossing = false;  // the crossing kind was given
    float Frz = 0;             // breaking force of the conductor's catalogue entry, N
    int SheetRow = 0;          // where the row stands in the workbook (1-based)
};

// The span fields a record fills when it is loaded, its crossing into obstacle slot `slot`.
// The reading checks each record on a span filled so, and the loading fills its spans.
void fillSpan(model::TySpan& s, const TyDataImportExcel& r, int slot, ImportKind kind);

// Only values the calculations accept are loaded: the record is put into a span as the
// loading will, and the span is checked against the calculations' own table of input
// ranges (engine/input_ranges.h). The bad-cell message of the leftmost refused cell, with
// what is wrong with it on a second line; nullopt when the record may be loaded.
std::optional<std::string> rangeProblem(const TyDataImportExcel& r, ImportKind kind);

// Headings of the preview, in column order.
extern const char* const kHeadingsOne[kColumnsOne];
extern const char* const kHeadingsTwo[kColumnsTwo];
inline const char* heading(ImportKind k, int column) {
    return k == ImportKind::OneMeasurement ? kHeadingsOne[column - 1] : kHeadingsTwo[column - 1];
}

// Captions of the windows and their controls.
inline constexpr const char* kCaptionOne = "Импорт данных из Excel по 1 точке";
inline constexpr const char* kCaptionTwo = "Импорт данных из Excel по 2 точкам";
inline constexpr const char* kChoiceNewNetwork = "Создать новую сеть ВЛ(новый файл)";
inline constexpr const char* kChoiceAddLineOne = "Добавить к существующей сети ВЛ";
inline constexpr const char* kChoiceAddToLineOne = "Добавить к выбранной линии";
inline constexpr const char* kChoiceAddLineTwo = "Добавит к существующей сети ВЛ";
inline constexpr const char* kChoiceAddToLineTwo = "Добавит к выбранной линии";
inline constexpr const char* kOpenFilter = "xls|*.xls|xlsx|*.xlsx";

// Labels.
inline constexpr const char* kCountLabel = "Загруженно данных: ";
inline constexpr const char* kFileLabel = "Последний загруженный файл ";
inline constexpr const char* kResultLabel = "Созданна и загруженна новая сеть ";

// Messages of the reading.
inline constexpr const char* kOpenFailed = "ошибка при открытии";
inline constexpr const char* kEmptyTable = "Таблица пуста";
inline constexpr const char* kLineExists = "Линия с таким началом и концом уже существует";

// "Ячейка row-column имеет неверный формат, ..." and its relatives.
std::string badCellMessage(int row, int column);
std::string terrainMessage(int row, int column);
std::string crossingKindMessage(int row, int column);
std::string conductorMessage(const std::string& mark, double al, double st, const std::string& nop1,
                             const std::string& nop2, int row, int column);

// The voltage list of the dialog, index = UIndex; "110" is preselected.
inline constexpr int kDefaultVoltageIndex = 4;
// The index of a voltage text ("110"), or -1.
int voltageIndex(const std::string& text);

}  // namespace excel
