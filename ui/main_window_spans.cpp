// The span commands of the main window: the span buffer and the measurement windows.
#include "ui/main_window.h"

namespace ui {

void TForm1::setUpSpans() {}

void TForm1::copySpanToBuffer() { notYet(QStringLiteral("Копировать данные в буфер")); }

void TForm1::pasteSpanFromBuffer() { notYet(QStringLiteral("Вставить данные из буфера")); }

void TForm1::showMeasurements() { notYet(QStringLiteral("Замеры параметров")); }

}  // namespace ui
