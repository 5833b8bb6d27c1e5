#pragma once
// Every edit a user makes to the network or the catalogues, as one function each: it
// applies the model's edit to the session as one command of the history, named as
// "Отменить" shows it, and returns whether something changed. The window calls these; so do
// the batch tool and the tests. Spans and lines are 1-based; 0 for a line or a span means
// the current one.
#include <string>
#include <vector>

#include "app/asker.h"
#include "app/session.h"
#include "model/line_edits.h"
#include "model/span_edits.h"

namespace app {

// A span of the network; 0 for the line or the span: the current one.
struct SpanRef {
    int line = 0;
    int span = 0;
};

// ---- Names of what the commands change

// "длины" (of "Изменение длины пролёта 3 - 4").
const char* spanNumberName(model::SpanNumber f);
const char* spanChoiceName(model::SpanChoice c);
const char* spanGroupName(model::SpanGroup g);
// "пролёта 3 - 4", or "пролётов 3 - 4, 5 - 6" (at most three named, then how many in all).
std::string spansName(const model::TyLine& line, const std::vector<int>& spans);

// ---- Lines (page "Линии")

void addLine(Session& s);
void insertLine(Session& s);
// After "Вы действительно хотите удалить выбранный элемент?" naming the line; false when not
// answered Yes.
bool deleteLine(Session& s, Asker& asker);
void moveLine(Session& s, bool up);
// Throws model::TextError (nothing changed) for a character CP1251 lacks.
bool setLineText(Session& s, int line, model::LineText which, const std::string& text);
// The parsed number (the partial value when it has an error); returns the error position, 0 = ok.
int setLineNo(Session& s, int line, const std::string& text);
bool setVoltage(Session& s, int line, int uIndex);
// "Вставить": the terminal equipment of line from into line to.
bool pasteTerminalEquipment(Session& s, int from, int to);
// Any change of a line's terminal equipment, buses, wire counts or cable values.
bool editTerminalEquipment(Session& s, int line, const std::function<void(model::TyLine&)>& edit);

// ---- Spans (pages "Параметры пролетов" and "Исходные данные")

// A field typed into: the current span, and with spans the other spans named too. Keystrokes
// into one field become one command until the field is left (Session::sealTyping).
bool setSpanText(Session& s, model::SpanText which, const std::string& text);
bool setSpanNumber(Session& s, model::SpanNumber f, float value, const std::vector<int>& alsoSpans = {});
bool setSpanChoice(Session& s, model::SpanChoice c, int value, const std::vector<int>& alsoSpans = {});
// Catalogue entry (1-based) as the conductor of the current span and of alsoSpans.
bool setConductor(Session& s, int entry, const std::vector<int>& alsoSpans = {});
// "Для всех пролётов" / "Применить ко всем пролётам": a group of the current span to every
// span of the current line.
bool copyToAllSpans(Session& s, model::SpanGroup group);
// A whole span over the current one (the span buffer).
bool replaceSpan(Session& s, const model::TySpan& span);

// ---- Measurements (window "Расчет начальных условий")

// A new measurement dated now; returns its slot, or 0 when the series is full.
int addMeasurement(Session& s, SpanRef at = {});
int insertMeasurement(Session& s, int slot, SpanRef at = {});
bool deleteMeasurement(Session& s, int slot, SpanRef at = {});
// A number of measurement k, then its sag from it.
bool editMeasurement(Session& s, int k, model::ZamField f, float value, SpanRef at = {});
bool setMeasurementDateTime(Session& s, int k, double dateTime, SpanRef at = {});
bool setMeasurementSky(Session& s, int k, int tzv, SpanRef at = {});

// ---- Measurement points, obstacles, ground profile

bool setMeasurementPoint(Session& s, int k, model::PointField f, float value, SpanRef at = {});
bool deleteMeasurementPoint(Session& s, int k, SpanRef at = {});
// Returns the new row, or 0 when ten are shown.
int addObstacle(Session& s, int rows, SpanRef at = {});
// Returns the rows shown afterwards.
int deleteObstacle(Session& s, int row, int rows, SpanRef at = {});
// A distance not less than the span length is refused: the obstacle keeps its value and the
// result says so.
enum class ObstacleEdit { Unchanged, Changed, DistanceRefused };
ObstacleEdit setObstacleValue(Session& s, int row, model::ObstacleField f, float value, SpanRef at = {});
bool setObstacleKind(Session& s, int row, int kind, SpanRef at = {});
bool sortObstacles(Session& s, int rows, bool byKind, SpanRef at = {});
bool setProfileCount(Session& s, int m, SpanRef at = {});
bool setProfilePoint(Session& s, int k, bool distance, float value, SpanRef at = {});

// The refusal of an obstacle distance.
inline constexpr const char* kObstacleDistanceRefused = "длина до препятствия не может превышать длину пролёта";

}  // namespace app
