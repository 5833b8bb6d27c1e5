// The span commands of the main window: the span buffer and the measurement windows.
#include "ui/initial_conditions_window.h"
#include "ui/main_window.h"
#include "ui/span_page.h"

namespace ui {

void TForm1::copySpanToBuffer() { spanPage_->copyToBuffer(); }

void TForm1::pasteSpanFromBuffer() { spanPage_->pasteFromBuffer(); }

void TForm1::showMeasurements() {
    if (app::currentSpan(session_)) spanPage_->initialConditions().exec();
}

}  // namespace ui
