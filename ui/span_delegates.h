#pragma once
// Cell editors of the span windows' grids: numbers typed as text and parsed by the program's
// number parser, and dates and times picked in the user's locale formats.
#include <QDateTime>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace ui {

// Hands the text of the view's open cell editor to the model and closes the editor, so
// nothing typed is lost when the grid is refilled or its window closes.
void commitEditing(QAbstractItemView* view);

// Days since 1899-12-30 with the time of day as the fraction, as the measurements keep them.
QDateTime dateTimeOfDays(double days);
double daysOfDateTime(const QDateTime& t);
// The user's short date and long time formats (the time without a time zone: a measurement
// keeps wall-clock time).
QString shortDateFormat();
QString longTimeFormat();

// A number cell: the editor starts with the cell's text; the text is parsed with
// StrToFloatChecked and the number handed to the model. A bad character is reported by
// parseError with " Ошибка в позиции " and its position, and the cell keeps the value it had
// before the editor opened. With live, every keystroke that parses is handed over at once
// (silently), so nothing typed is lost whatever closes the grid; the error is reported once,
// when the editor closes. Escape takes back what the editor handed over.
class NumberDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit NumberDelegate(bool live, QObject* parent = nullptr) : QStyledItemDelegate(parent), live_(live) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void parseError(const QString& message) const;

protected:
    bool eventFilter(QObject* editor, QEvent* e) override;

private:
    bool live_;
};

// A date or a time cell: a date-time editor in the user's date (or time) format over the
// cell, set to the measurement's date and time; the model gets the whole QDateTime, which
// keeps the part the editor does not show. Every change is handed over at once; Escape takes
// them back.
class DateTimeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Part { Date, Time };
    DateTimeDelegate(Part part, QObject* parent = nullptr) : QStyledItemDelegate(parent), part_(part) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* e) override;

private:
    Part part_;
};

}  // namespace ui
