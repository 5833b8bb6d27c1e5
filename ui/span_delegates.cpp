#include "ui/span_delegates.h"

#include <QAbstractItemView>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPersistentModelIndex>
#include <QRegularExpression>
#include <cmath>

#include "model/numbers.h"
#include "ui/qt_asker.h"

namespace ui {

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}  // namespace

void commitEditing(QAbstractItemView* view) {
    const QModelIndex at = view->currentIndex();
    QWidget* editor = at.isValid() ? view->indexWidget(at) : nullptr;
    if (!editor) return;
    QAbstractItemDelegate* d = view->itemDelegateForIndex(at);
    emit d->commitData(editor);
    emit d->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QDateTime dateTimeOfDays(double days) {
    double whole = std::floor(days);
    auto ms = static_cast<qint64>(std::llround((days - whole) * kMsPerDay));
    if (ms >= qint64(kMsPerDay)) {
        whole += 1;
        ms = 0;
    }
    return QDateTime(kDayZero.addDays(static_cast<qint64>(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double daysOfDateTime(const QDateTime& t) {
    return double(kDayZero.daysTo(t.date())) + double(t.time().msecsSinceStartOfDay()) / kMsPerDay;
}

QString shortDateFormat() { return QLocale().dateFormat(QLocale::ShortFormat); }

QString longTimeFormat() {
    // The time zone tokens ("t" .. "tttt") and the blanks before them.
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    f.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return f.trimmed();
}

QWidget* NumberDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* e = new QLineEdit(parent);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (live_) {
        auto* model = const_cast<QAbstractItemModel*>(index.model());
        const QPersistentModelIndex at(index);
        connect(e, &QLineEdit::textEdited, this, [model, at](const QString& text) {
            if (at.isValid()) model->setData(at, double(model::StrToFloatChecked(us(text)).value), Qt::EditRole);
        });
    }
    return e;
}

void NumberDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* e = static_cast<QLineEdit*>(editor);
    // Setting the text again while typing would move the cursor.
    if (e->isModified()) return;
    e->setText(index.data(Qt::EditRole).toString().trimmed());
}

void NumberDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    const auto p = model::StrToFloatChecked(us(static_cast<QLineEdit*>(editor)->text()));
    model->setData(index, double(p.value), Qt::EditRole);
    if (!p.ok()) emit parseError(qs(model::parseErrorMessage(p.errorPos)));
}

QWidget* DateTimeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* e = new QDateTimeEdit(parent);
    e->setObjectName(part_ == Part::Date ? "DateTimePickerDate" : "DateTimePickerTime");
    e->setDisplayFormat(part_ == Part::Date ? shortDateFormat() : longTimeFormat());
    e->setCalendarPopup(part_ == Part::Date);
    auto* model = const_cast<QAbstractItemModel*>(index.model());
    const QPersistentModelIndex at(index);
    connect(e, &QDateTimeEdit::dateTimeChanged, this, [model, at, e](const QDateTime& t) {
        if (at.isValid() && e->property("ready").toBool()) model->setData(at, t, Qt::EditRole);
    });
    return e;
}

void DateTimeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* e = static_cast<QDateTimeEdit*>(editor);
    if (e->property("ready").toBool()) return;
    e->setDateTime(index.data(Qt::EditRole).toDateTime());
    e->setProperty("ready", true);
}

void DateTimeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    model->setData(index, static_cast<QDateTimeEdit*>(editor)->dateTime(), Qt::EditRole);
}

}  // namespace ui
