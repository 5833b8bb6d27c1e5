#pragma once
// The span commands of the window: the span buffer, the span list of a line, the group
// copies "Для всех пролётов" and "Применить ко всем пролётам", the stress refresh of the span
// display and the commands of the initial-conditions window. Each works on the current line
// and span of the session and marks it modified when it changed something.
#include <optional>
#include <string>

#include "app/asker.h"
#include "app/session.h"
#include "app/worker.h"
#include "model/span_edits.h"

namespace app {

inline constexpr const char* kDeleteItemQuestion = "Вы действительно хотите удалить выбранный элемент";

// The span buffer of the toolbar: one whole span, empty until something was copied.
class SpanBuffer {
public:
    // "Копировать данные в буфер": the current span; false without one.
    bool copy(Session& s);
    // "Вставить данные из буфера": the buffer over the whole current span, tower numbers and
    // comment included. Before anything was copied it does nothing: an empty span would wipe
    // the current one. False when nothing was pasted.
    bool paste(Session& s);
    bool empty() const { return !span_; }

private:
    std::optional<model::TySpan> span_;
};

// The span list of the current line: a span added at the end, inserted at the current
// span, or the current span deleted after "Вы действительно хотите удалить выбранный
// элемент" (false when not answered Yes). The last remaining span is not deleted.
void addSpan(Session& s);
void insertSpan(Session& s);
bool deleteSpan(Session& s, Asker& asker);
// Makes span k (within 1..SpanCount) the current span of the current line.
void selectSpan(Session& s, int k);
// Makes line current as a row of the line list does: the stress refresh of its spans (one
// command when it changed a span), then its span 1 current.
void selectLine(Session& s, int line);

// The stress refresh of the span display: with the profile extended by the obstacle and
// measurement points, the sag of measurement 1, the conductor temperature of measurement k
// (1 when 0) and the quick initial state in the session's method. An error leaves the span
// as it was. True when the span changed.
bool refreshSpanStress(Session& s, int k);

// ---- The initial-conditions window

// "Расчёт температуры провода" of measurement k (1 when 0).
bool measurementTemperature(Session& s, int k);
// "Расчёт": the initial state from the measurements. Returns what to tell the user: the
// profile limit message, or "Произошла ошибка при расчёте" (an error).
Messages calculateInitialState(Session& s);
// What the window does when it opens: the sag of measurement 1, then "Расчёт" with its
// errors ignored.
void openInitialConditions(Session& s);

struct FullCalculation {
    bool cancelled = false;
    Messages messages;  // "Произошла ошибка при расчёте"
};
// "Полный расчёт": the initial state of every span of the current line, on all cores with
// progress. Spans finished before a cancel or an error keep their new state.
FullCalculation fullCalculation(Session& s, Worker& worker, int jobs = 0);

}  // namespace app
