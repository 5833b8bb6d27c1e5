/*
 * Turns each user edit into one named command of the session's history. A function finds its
 * target: a line number that it checks itself, or a span from `resolve`, where 0 means the current
 * one. It builds the command's Russian name from the name helpers and passes `Session::editLine`,
 * `editSpan`, `editSpans` or `editLines` a lambda that calls the matching model edit. Field edits
 * also pass a key naming the field and span, which the header ties to merging keystrokes into one
 * command. Results the model call produces, such as a slot, a row or a refusal, are captured out
 * of the lambda and returned.
 */
#include "app/edits.h"

#include <algorithm>

#include "app/calculations.h"
#include "engine/measurements.h"
#include "engine/report.h"
#include "model/datetime.h"
#include "model/text.h"

namespace app {

// Gives the genitive phrase that follows "Изменение " in a command name, so Lpr makes "Изменение
// длины пролёта 3 - 4".
const char* spanNumberName(model::SpanNumber f) {
    switch (f) {
        case model::SpanNumber::Hpr1:
            return "высоты подвеса hпр1";
        case model::SpanNumber::Hpr2:
            return "высоты подвеса hпр2";
        case model::SpanNumber::H1:
            return "отметки опоры Ноп1";
        case model::SpanNumber::H2:
            return "отметки опоры Ноп2";
        case model::SpanNumber::Lpr:
            return "длины";
        case model::SpanNumber::Fi:
            return "широты";
        case model::SpanNumber::AngP:
            return "ориентации";
        case model::SpanNumber::Tvv:
            return "температуры воздуха";
        case model::SpanNumber::Vv:
            return "скорости ветра";
        case model::SpanNumber::Alfv:
            return "направления ветра";
        case model::SpanNumber::Iv:
            return "тока";
        case model::SpanNumber::Bgv:
            return "стенки гололёда";
        case model::SpanNumber::Gamma:
            return "плотности гололёда";
    }
    // Reached only for a value that none of the cases names; the command name then lacks that
    // word.
    return "";
}

// Gives the genitive phrase for a choice field, used in the same way as `spanNumberName`.
const char* spanChoiceName(model::SpanChoice c) {
    switch (c) {
        case model::SpanChoice::Mpr:
            return "количества проводов в фазе";
        case model::SpanChoice::TM:
            return "типа местности";
        case model::SpanChoice::RegG:
            return "района по гололёду";
        case model::SpanChoice::RegV:
            return "района по ветру";
        case model::SpanChoice::UseSea:
            return "учёта высоты над уровнем моря";
        case model::SpanChoice::Tzv:
            return "чистоты воздуха";
    }
    return "";
}

// Gives the genitive phrase for a group of span data; `copyToAllSpans` uses it.
const char* spanGroupName(model::SpanGroup g) {
    switch (g) {
        case model::SpanGroup::Conductor:
            return "провода";
        case model::SpanGroup::Regions:
            return "районов";
        case model::SpanGroup::UseSea:
            return "учёта высоты над уровнем моря";
        case model::SpanGroup::DesignConditions:
            return "исходных данных";
    }
    return "";
}

// `spans` holds 1-based indices into `line.Spans`. One span gives the singular form; any other
// count gives the plural with at most three names. With five spans the result is "пролётов a, b, c
// и др. (5)", and an empty list gives "пролётов " alone.
std::string spansName(const model::TyLine& line, const std::vector<int>& spans) {
    constexpr std::size_t kNamed = 3;
    if (spans.size() == 1) return "пролёта " + spanName(line.Spans.at(std::size_t(spans.front())));
    std::string out = "пролётов ";
    for (std::size_t i = 0; i < spans.size() && i < kNamed; ++i)
        out += (i ? ", " : "") + spanName(line.Spans.at(std::size_t(spans[i])));
    if (spans.size() > kNamed) out += " и др. (" + std::to_string(spans.size()) + ")";
    return out;
}

namespace {

std::string lineLabel(int l) { return "линии " + std::to_string(l); }

// The span an edit lands in, or none (0, 0).
SpanRef resolve(const Session& s, SpanRef at) {
    // A 0 line falls back to `CurLine` and a 0 span to that line's `CurSpan`. An out-of-range
    // result yields {0, 0}, which every caller tests through `r.line`.
    const int l = at.line ? at.line : s.set.CurLine;
    if (l < 1 || l > s.set.LineCount) return {};
    const int k = at.span ? at.span : s.set.CurSpan[l];
    if (k < 1 || k > s.set.line(l).SpanCount) return {};
    return {l, k};
}

std::string spanLabel(const Session& s, SpanRef r) { return spansName(s.set.line(r.line), {r.span}); }

// Joins the kind and numbers with colons: key("span-number", {3, 2, 5}) gives "span-number:3:2:5".
// The same field of the same span therefore always gets the same key.
std::string key(const char* kind, std::initializer_list<int> parts) {
    std::string k = kind;
    for (int p : parts) k += ":" + std::to_string(p);
    return k;
}

// The current span and the others named, in order, each once.
std::vector<int> withCurrent(const Session& s, int l, const std::vector<int>& also) {
    // The current span is taken as it is, while the others are dropped when out of range. All of
    // them are then sorted and deduplicated. With `CurSpan` 4, also {2, 4, 9} and 5 spans, the
    // result is {2, 4}.
    std::vector<int> ks{s.set.CurSpan[l]};
    for (int k : also)
        if (k >= 1 && k <= s.set.line(l).SpanCount) ks.push_back(k);
    std::sort(ks.begin(), ks.end());
    ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
    return ks;
}

// Uses the session's injected clock when one is set, else `model::nowDateTime`, so new
// measurements can be given a fixed date.
double now(const Session& s) { return s.set.Now ? s.set.Now() : model::nowDateTime(); }

}  // namespace

// ---- Lines

void addLine(Session& s) {
    // The new line is appended after the last one, so no existing line is passed as changed.
    s.editLines("Добавление линии", s.set.LineCount + 1, 0, [](model::LineSet& set) { model::AddLine(set); });
}

void insertLine(Session& s) {
    // Clamping lets the insert land when nothing is selected or the selection is past the end.
    // `CurLine` 0 gives 1, and `CurLine` 7 with 3 lines gives 4, which appends.
    const int k = std::clamp(s.set.CurLine, 1, s.set.LineCount + 1);
    s.editLines("Вставка линии " + std::to_string(k), k, 0, [k](model::LineSet& set) { model::InsertLine(set, k); });
}

bool deleteLine(Session& s, Asker& asker) {
    const int k = s.set.CurLine;
    // With no valid selection, no question is asked and nothing changes.
    if (k < 1 || k > s.set.LineCount) return false;
    // The question names the line, so the user sees which one goes.
    const std::string title = model::trimmed(engine::lineTitle(s.set.line(k)));
    if (asker.ask("Вы действительно хотите удалить выбранный элемент?\n\nЛиния " + std::to_string(k) + ": " + title,
                  Box::Confirmation, Buttons::YesCancel) != Answer::Yes)
        return false;
    // Runs only after a Yes; Cancel or closing the box leaves the set untouched.
    s.editLines("Удаление линии " + std::to_string(k), k, 1, [k](model::LineSet& set) { model::DeleteLine(set, k); });
    return true;
}

void moveLine(Session& s, bool up) {
    const int k = s.set.CurLine;
    const int other = up ? k - 1 : k + 1;
    // Moving the first line up or the last line down has no neighbour, so nothing is recorded.
    if (k < 1 || k > s.set.LineCount || other < 1 || other > s.set.LineCount) return;
    // The command starts at the upper of the two swapped lines.
    s.editLines("Перемещение линии " + std::to_string(k), std::min(k, other), 2,
                [k, up](model::LineSet& set) { model::moveLine(set, k, up); });
}

// Only the chosen end of the line's name changes; the other keeps its text.
bool setLineText(Session& s, int line, model::LineText which, const std::string& text) {
    if (line < 1 || line > s.set.LineCount) return false;
    return s.editLine(
        std::string(which == model::LineText::NameFrom ? "Изменение начала " : "Изменение конца ") + lineLabel(line),
        line, [&](model::TyLine& l) { model::setLineText(l, which, text); });
}

int setLineNo(Session& s, int line, const std::string& text) {
    if (line < 1 || line > s.set.LineCount) return 0;
    int pos = 0;
    // `pos` stays 0 unless the model reports an error position. An out-of-range line also returns
    // 0, without editing anything.
    s.editLine("Изменение номера " + lineLabel(line), line, [&](model::TyLine& l) { pos = model::setLineNo(l, text); });
    return pos;
}

bool setVoltage(Session& s, int line, int uIndex) {
    if (line < 1 || line > s.set.LineCount) return false;
    return s.editLine("Изменение напряжения " + lineLabel(line), line,
                      [&](model::TyLine& l) { model::setVoltage(l, uIndex); });
}

bool pasteTerminalEquipment(Session& s, int from, int to) {
    // Pasting a line's equipment into itself is refused, as is either line number out of range.
    if (from < 1 || from > s.set.LineCount || to < 1 || to > s.set.LineCount || from == to) return false;
    const model::TyLine& source = s.set.line(from);
    return s.editLine("Вставка концевого оборудования в " + lineLabel(to), to,
                      [&](model::TyLine& l) { model::copyTerminalEquipment(source, l); });
}

// The caller's lambda does the whole change; this function only checks the line and names the
// command.
bool editTerminalEquipment(Session& s, int line, const std::function<void(model::TyLine&)>& edit) {
    if (line < 1 || line > s.set.LineCount) return false;
    return s.editLine("Изменение концевого оборудования " + lineLabel(line), line, edit);
}

// ---- Spans

bool setSpanText(Session& s, model::SpanText which, const std::string& text) {
    // Text fields always edit the current span; there is no `SpanRef` argument.
    const SpanRef r = resolve(s, {});
    if (!r.line) return false;
    // Any value other than Nop1 or Nop2 is named as the comment.
    const char* what = which == model::SpanText::Nop1   ? "номера первой опоры "
                       : which == model::SpanText::Nop2 ? "номера второй опоры "
                                                        : "комментария ";
    return s.editSpan(
        std::string("Изменение ") + what + spanLabel(s, r), r.line, r.span,
        [&](model::TySpan& sp) { model::setSpanText(sp, which, text); },
        key("span-text", {int(which), r.line, r.span}));
}

bool setSpanNumber(Session& s, model::SpanNumber f, float value, const std::vector<int>& alsoSpans) {
    const SpanRef r = resolve(s, {});
    if (!r.line) return false;
    const auto ks = withCurrent(s, r.line, alsoSpans);
    const std::string name = std::string("Изменение ") + spanNumberName(f) + " " + spansName(s.set.line(r.line), ks);
    // A lone span goes through `editSpan` with a key, so typing into the field builds one command.
    // Several spans go through `editSpans` with no key.
    if (ks.size() == 1)
        return s.editSpan(
            name, r.line, r.span, [&](model::TySpan& sp) { model::setSpanNumber(sp, f, value); },
            key("span-number", {int(f), r.line, r.span}));
    return s.editSpans(name, r.line, ks, [&](model::TySpan& sp, int) { model::setSpanNumber(sp, f, value); });
}

bool setSpanChoice(Session& s, model::SpanChoice c, int value, const std::vector<int>& alsoSpans) {
    const SpanRef r = resolve(s, {});
    if (!r.line) return false;
    // Choices are picked rather than typed, so they always go through `editSpans` with no key,
    // even for one span.
    const auto ks = withCurrent(s, r.line, alsoSpans);
    return s.editSpans(std::string("Изменение ") + spanChoiceName(c) + " " + spansName(s.set.line(r.line), ks), r.line,
                       ks, [&](model::TySpan& sp, int) { model::setSpanChoice(sp, c, value); });
}

bool setConductor(Session& s, int entry, const std::vector<int>& alsoSpans) {
    const SpanRef r = resolve(s, {});
    const auto& cat = s.cats.conductors;
    // The entry is checked against 1..`CatCount` before `Cat` and `CatFrz` are read.
    if (!r.line || entry < 1 || entry > cat.CatCount) return false;
    // The conductor and its value are copied before the edit, so the lambda gives every span the
    // same data.
    const model::TyConductor conductor = cat.Cat[entry];
    const float frz = cat.CatFrz[entry];
    const auto ks = withCurrent(s, r.line, alsoSpans);
    return s.editSpans("Выбор провода " + spansName(s.set.line(r.line), ks), r.line, ks,
                       [&](model::TySpan& sp, int) { model::setConductor(sp, conductor, frz); });
}

bool copyToAllSpans(Session& s, model::SpanGroup group) {
    const SpanRef r = resolve(s, {});
    if (!r.line) return false;
    // Every span of the line may change, so the whole line is one command. `r.span` names the span
    // the group is copied from.
    return s.editLine(std::string("Копирование ") + spanGroupName(group) + " во все пролёты " + lineLabel(r.line),
                      r.line, [&](model::TyLine& l) { model::copyToAllSpans(l, r.span, group); });
}

bool replaceSpan(Session& s, const model::TySpan& span) {
    const SpanRef r = resolve(s, {});
    if (!r.line) return false;
    // The whole span, measurements included, is overwritten by the buffer.
    return s.editSpan("Вставка данных из буфера в " + spanLabel(s, r), r.line, r.span,
                      [&](model::TySpan& sp) { sp = span; });
}

// ---- Measurements

int addMeasurement(Session& s, SpanRef at) {
    const SpanRef r = resolve(s, at);
    if (!r.line) return 0;
    // `slot` stays 0 when no span resolves or the model finds the series full.
    int slot = 0;
    s.editSpan("Добавление замера " + spanLabel(s, r), r.line, r.span,
               [&](model::TySpan& sp) { slot = model::addMeasurement(sp, now(s)); });
    return slot;
}

int insertMeasurement(Session& s, int slot, SpanRef at) {
    const SpanRef r = resolve(s, at);
    if (!r.line) return 0;
    int made = 0;
    s.editSpan("Вставка замера " + spanLabel(s, r), r.line, r.span,
               [&](model::TySpan& sp) { made = model::insertMeasurement(sp, std::max(slot, 1), now(s)); });
    return made;
}

bool deleteMeasurement(Session& s, int slot, SpanRef at) {
    const SpanRef r = resolve(s, at);
    if (!r.line) return false;
    return s.editSpan("Удаление замера " + std::to_string(slot) + " " + spanLabel(s, r), r.line, r.span,
                      [&](model::TySpan& sp) { model::deleteMeasurement(sp, std::max(slot, 1)); });
}

bool editMeasurement(Session& s, int k, model::ZamField f, float value, SpanRef at) {
    const SpanRef r = resolve(s, at);
    // `k` must lie within 1..`kMaxZam`, the slots the measurement array holds.
    if (!r.line || k < 1 || k > model::kMaxZam) return false;
    return s.editSpan(
        "Изменение замера " + std::to_string(k) + " " + spanLabel(s, r), r.line, r.span,
        [&](model::TySpan& sp) {
            model::setMeasurementValue(sp, k, f, value);
            // The sag is recomputed inside the same edit, so an undo restores the typed value and
            // the sag together.
            sp.Zam[k].Sag = static_cast<float>(engine::measuredSagAt(sp, k));
        },
        key("zam", {int(f), k, r.line, r.span}));
}

bool setMeasurementDateTime(Session& s, int k, double dateTime, SpanRef at) {
    const SpanRef r = resolve(s, at);
    if (!r.line || k < 1 || k > model::kMaxZam) return false;
    return s.editSpan("Изменение даты замера " + std::to_string(k) + " " + spanLabel(s, r), r.line, r.span,
                      [&](model::TySpan& sp) { model::setMeasurementDateTime(sp, k, dateTime); });
}

bool setMeasurementSky(Session& s, int k, int tzv, SpanRef at) {
    const SpanRef r = resolve(s, at);
    if (!r.line || k < 1 || k > model::kMaxZam) return false;
    return s.editSpan("Изменение чистоты воздуха замера " + std::to_string(k) + " " + spanLabel(s, r), r.line, r.span,
                      [&](model::TySpan& sp) { model::setMeasurementSky(sp, k, tzv); });
}

// ---- Measurement points, obstacles, ground profile

bool setMeasurementPoint(Session& s, int k, model::PointField f, float value, SpanRef at) {
    const SpanRef r = resolve(s, at);
    // `k` must lie within 1..`kMaxPoints`.
    if (!r.line || k < 1 || k > model::kMaxPoints) return false;
    return s.editSpan(
        "Изменение точки замера " + std::to_string(k) + " " + spanLabel(s, r), r.line, r.span,
        [&](model::TySpan& sp) { model::setMeasurementPoint(sp, k, f, value); },
        key("point", {int(f), k, r.line, r.span}));
}

bool deleteMeasurementPoint(Session& s, int k, SpanRef at) {
    const SpanRef r = resolve(s, at);
    if (!r.line || k < 1 || k > model::kMaxPoints) return false;
    return s.editSpan("Удаление точки замера " + std::to_string(k) + " " + spanLabel(s, r), r.line, r.span,
                      [&](model::TySpan& sp) { model::deleteMeasurementPoint(sp, k); });
}

int addObstacle(Session& s, int rows, SpanRef at) {
    const SpanRef r = resolve(s, at);
    if (!r.line) return 0;
    int row = 0;
    // `row` is the new row from the model; it stays 0 when no span resolves.
    s.editSpan("Добавление препятствия " + spanLabel(s, r), r.line, r.span,
               [&](model::TySpan& sp) { row = model::addObstacle(sp, rows); });
    return row;
}

int deleteObstacle(Session& s, int row, int rows, SpanRef at) {
    const SpanRef r = resolve(s, at);
    // With no span, the number of rows shown is returned unchanged.
    if (!r.line) return rows;
    int left = rows;
    s.editSpan("Удаление препятствия " + std::to_string(row) + " " + spanLabel(s, r), r.line, r.span,
               [&](model::TySpan& sp) { left = model::deleteObstacle(sp, row, rows); });
    return left;
}

ObstacleEdit setObstacleValue(Session& s, int row, model::ObstacleField f, float value, SpanRef at) {
    const SpanRef r = resolve(s, at);
    if (!r.line || row < 1 || row > model::kMaxPrep) return ObstacleEdit::Unchanged;
    bool refused = false;
    // The model returns false for a refused distance. The flag is captured from inside the edit
    // because `editSpan` only reports whether something changed.
    const bool changed = s.editSpan(
        "Изменение препятствия " + std::to_string(row) + " " + spanLabel(s, r), r.line, r.span,
        [&](model::TySpan& sp) { refused = !model::setObstacleValue(sp, row, f, value); },
        key("prep", {int(f), row, r.line, r.span}));
    // The refusal is tested first, so the caller can show `kObstacleDistanceRefused` whatever
    // `changed` says.
    if (refused) return ObstacleEdit::DistanceRefused;
    return changed ? ObstacleEdit::Changed : ObstacleEdit::Unchanged;
}

bool setObstacleKind(Session& s, int row, int kind, SpanRef at) {
    const SpanRef r = resolve(s, at);
    if (!r.line || row < 1 || row > model::kMaxPrep) return false;
    return s.editSpan("Изменение вида препятствия " + std::to_string(row) + " " + spanLabel(s, r), r.line, r.span,
                      [&](model::TySpan& sp) { model::setObstacleKind(sp, row, kind); });
}

// `rows` limits the sort to the rows shown; `byKind` chooses the ordering.
bool sortObstacles(Session& s, int rows, bool byKind, SpanRef at) {
    const SpanRef r = resolve(s, at);
    if (!r.line) return false;
    return s.editSpan("Сортировка препятствий " + spanLabel(s, r), r.line, r.span, [&](model::TySpan& sp) {
        if (byKind)
            model::sortObstaclesByKind(sp, rows);
        else
            model::sortObstaclesByHeight(sp, rows);
    });
}

// `m` goes to the model as it is; any limit on it is the model's.
bool setProfileCount(Session& s, int m, SpanRef at) {
    const SpanRef r = resolve(s, at);
    if (!r.line) return false;
    return s.editSpan("Изменение числа участков профиля " + spanLabel(s, r), r.line, r.span,
                      [&](model::TySpan& sp) { model::setProfileCount(sp, m); });
}

bool setProfilePoint(Session& s, int k, bool distance, float value, SpanRef at) {
    const SpanRef r = resolve(s, at);
    // `k` must lie within 1..`kMaxProfile`. `distance` chooses which value of point k is set and
    // is part of the key, so the two columns merge separately.
    if (!r.line || k < 1 || k > model::kMaxProfile) return false;
    return s.editSpan(
        "Изменение профиля трассы " + spanLabel(s, r), r.line, r.span,
        [&](model::TySpan& sp) { model::setProfilePoint(sp, k, distance, value); },
        key("zem", {int(distance), k, r.line, r.span}));
}

}  // namespace app
