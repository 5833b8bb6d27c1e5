// The Excel commands of the main window: the imports and the exports.
#include "ui/main_window.h"

namespace ui {

void TForm1::setUpExcel() {}

void TForm1::importExcel(bool byOneMeasurement) {
    notYet(byOneMeasurement ? QStringLiteral("Загрузить данные из Excel по одному замеру")
                            : QStringLiteral("Загрузить данные из Excel  по двум замерам"));
}

void TForm1::exportExcel(ExcelExport) { notYet(QStringLiteral("Выгрузка в Excel")); }

}  // namespace ui
