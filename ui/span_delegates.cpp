/*
 * Provides the cell editors of the span grids and converts between the measurements' day counts
 * and QDateTime. Each editor stores its cell as the "cell" property and, when the model is a
 * SpanGridModel, starts a cell edit on it. Escape, caught by the delegate's event filter, rolls
 * that edit back through cancelCellEdit. Number editors parse with StrToFloatChecked when they
 * commit, and in live mode on every keystroke. Date-time editors hand over each change once
 * setEditorData has filled them and set their "ready" flag.
 */
#include "ui/span_delegates.h"

#include <QAbstractItemView>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPersistentModelIndex>
#include <QRegularExpression>
#include <cmath>

#include "model/numbers.h"
#include "ui/qt_asker.h"
#include "ui/span_grid_models.h"

namespace ui {

namespace {
// Day 0 of the day counts: 1.5 is 1899-12-31 at 12:00.
const QDate kDayZero(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

// The span grid an editor of index writes into, or null.
SpanGridModel* spanGrid(const QModelIndex& index) {
    return qobject_cast<SpanGridModel*>(const_cast<QAbstractItemModel*>(index.model()));
}

// Escape: the editor's edits are taken back before the view drops the editor.
bool escaped(QObject* editor, QEvent* e) {
    // Only an Escape key press counts.
    if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape) return false;
    const QVariant at = editor->property("cell");
    // If the stored index has become invalid, spanGrid gets a null model and nothing is rolled
    // back.
    if (SpanGridModel* m = at.isValid() ? spanGrid(at.value<QPersistentModelIndex>()) : nullptr) m->cancelCellEdit();
    // Returns true for any Escape, but both callers ignore the result and let the base filter
    // close the editor.
    return true;
}
}  // namespace

void commitEditing(QAbstractItemView* view) {
    const QModelIndex at = view->currentIndex();
    // indexWidget also returns an open editor; with none on the current cell nothing happens.
    QWidget* editor = at.isValid() ? view->indexWidget(at) : nullptr;
    if (!editor) return;
    QAbstractItemDelegate* d = view->itemDelegateForIndex(at);
    // commitData comes before closeEditor, so the model gets the text while the editor still
    // exists; NoHint moves to no other cell.
    emit d->commitData(editor);
    emit d->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QDateTime dateTimeOfDays(double days) {
    // Negative counts round down: -0.25 is the day before day 0 at 18:00.
    double whole = std::floor(days);
    auto ms = static_cast<qint64>(std::llround((days - whole) * kMsPerDay));
    // A fraction that rounds up to a whole day moves to the next midnight, because QTime has no
    // 24:00; for example 0.9999999999 gives 86400000 ms.
    if (ms >= qint64(kMsPerDay)) {
        whole += 1;
        ms = 0;
    }
    return QDateTime(kDayZero.addDays(static_cast<qint64>(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double daysOfDateTime(const QDateTime& t) {
    // The inverse of dateTimeOfDays to the millisecond: 1899-12-31 12:00 gives 1.5.
    return double(kDayZero.daysTo(t.date())) + double(t.time().msecsSinceStartOfDay()) / kMsPerDay;
}

QString shortDateFormat() { return QLocale().dateFormat(QLocale::ShortFormat); }

QString longTimeFormat() {
    // The time zone tokens ("t" .. "tttt") and the blanks before them.
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    // For example "HH:mm:ss t" becomes "HH:mm:ss".
    f.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return f.trimmed();
}

QWidget* NumberDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* e = new QLineEdit(parent);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setProperty("cell", QVariant::fromValue(QPersistentModelIndex(index)));
    // Marks where the edit begins, so Escape or a refused text can roll back to this point.
    if (SpanGridModel* m = spanGrid(index)) m->beginCellEdit();
    // Only textEdited, which typing emits, triggers the write; setEditorData's own setText writes
    // nothing back.
    if (live_) {
        auto* model = const_cast<QAbstractItemModel*>(index.model());
        const QPersistentModelIndex at(index);
        connect(e, &QLineEdit::textEdited, this, [model, at](const QString& text) {
            // A text the parser refuses is not handed over: the cell keeps what it had.
            const auto p = model::StrToFloatChecked(us(text));
            if (at.isValid() && p.ok()) model->setData(at, double(p.value), Qt::EditRole);
        });
    }
    return e;
}

bool NumberDelegate::eventFilter(QObject* editor, QEvent* e) {
    escaped(editor, e);
    return QStyledItemDelegate::eventFilter(editor, e);
}

void NumberDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* e = static_cast<QLineEdit*>(editor);
    // Setting the text again while typing would move the cursor.
    if (e->isModified()) return;
    e->setText(index.data(Qt::EditRole).toString().trimmed());
}

void NumberDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    const auto p = model::StrToFloatChecked(us(static_cast<QLineEdit*>(editor)->text()));
    if (!p.ok()) {
        // Refused: the cell goes back to the value it had when the editor opened.
        if (SpanGridModel* m = spanGrid(index)) m->cancelCellEdit();
        emit parseError(qs(model::parseErrorMessage(p.errorPos)));
        return;
    }
    model->setData(index, double(p.value), Qt::EditRole);
}

QWidget* DateTimeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* e = new QDateTimeEdit(parent);
    // The object name and the format differ by part; only the date editor has a calendar popup.
    e->setObjectName(part_ == Part::Date ? "DateTimePickerDate" : "DateTimePickerTime");
    e->setProperty("cell", QVariant::fromValue(QPersistentModelIndex(index)));
    if (SpanGridModel* m = spanGrid(index)) m->beginCellEdit();
    e->setDisplayFormat(part_ == Part::Date ? shortDateFormat() : longTimeFormat());
    e->setCalendarPopup(part_ == Part::Date);
    auto* model = const_cast<QAbstractItemModel*>(index.model());
    const QPersistentModelIndex at(index);
    connect(e, &QDateTimeEdit::dateTimeChanged, this, [model, at, e](const QDateTime& t) {
        // Changes are written only after setEditorData sets "ready", so the initial setDateTime
        // does not reach the model.
        if (at.isValid() && e->property("ready").toBool()) model->setData(at, t, Qt::EditRole);
    });
    return e;
}

void DateTimeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* e = static_cast<QDateTimeEdit*>(editor);
    // The editor is filled only once, so later model refreshes do not reset a picker the user is
    // changing.
    if (e->property("ready").toBool()) return;
    e->setDateTime(index.data(Qt::EditRole).toDateTime());
    e->setProperty("ready", true);
}

bool DateTimeDelegate::eventFilter(QObject* editor, QEvent* e) {
    escaped(editor, e);
    return QStyledItemDelegate::eventFilter(editor, e);
}

void DateTimeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    // The whole QDateTime is written; MeasurementModel::setData keeps only the column's part of
    // it.
    model->setData(index, static_cast<QDateTimeEdit*>(editor)->dateTime(), Qt::EditRole);
}

}  // namespace ui
