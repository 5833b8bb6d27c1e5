/*
 * Builds and drives the page: the line chooser and span list on the left, the design-condition
 * fields, sky choice and study settings in the middle, and the study table with its print bar on
 * the right. Field edits go straight into the session as span commands through edit(), which
 * raises applying_ so the change notice they cause does not refill the page. filling_ guards the
 * other direction, so text the page sets itself is not written back. sessionChanged brings session
 * changes back to the widgets and drops the study table once it no longer matches the current
 * span; runStudy shows either the errors or the table, and gives the print bar a document builder.
 */
#include "ui/initial_data_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "app/calculations.h"
#include "app/edits.h"
#include "app/output_guard.h"
#include "app/span_commands.h"
#include "engine/error.h"
#include "engine/report.h"
#include "model/files.h"
#include "model/format.h"
#include "model/numbers.h"
#include "model/span_edits.h"
#include "ui/main_window.h"
#include "ui/report_print.h"
#include "ui/session_events.h"
#include "ui/study_view.h"
#include "ui/thread_worker.h"

namespace ui {

// One edit box and the span number it writes. The two printf patterns are used by pageFill and by
// a span choice in the list: the current shows "%6.2f" on a page fill but "%6.0f" after choosing a
// span. errorPos holds the parse error from the last text change until editing ends.
struct InitialDataPage::NumberField {
    QLineEdit* edit;
    model::SpanNumber field;
    const char* pageFillFormat;
    const char* listFormat;
    int errorPos = 0;
};

InitialDataPage::InitialDataPage(TForm1& window, app::Session& session, Asker& asker, QWidget* parent)
    : QWidget(parent), window_(window), session_(session), asker_(asker) {
    setObjectName("TabSheetSP");
    auto* lay = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    lineBox_ = new QComboBox;
    lineBox_->setObjectName("ComboBoxVL1");
    lineBox_->setToolTip(QStringLiteral("Выберите ВЛ"));
    connect(lineBox_, &QComboBox::activated, this, [this](int i) { selectLine(i + 1); });
    left->addWidget(lineBox_);
    spanList_ = new SpanList("ListBox1");
    // Row changes made while the page fills the list are ignored, and so is the -1 of an emptied
    // list; row 0 is span 1.
    connect(spanList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_ && row >= 0) selectSpan(row + 1);
    });
    left->addWidget(spanList_, 1);
    lay->addLayout(left, 1);

    auto* middle = new QVBoxLayout;
    auto* conditions = new QGroupBox;
    auto* form = new QFormLayout(conditions);
    // The call order below sets both the order of the form rows and the order of numbers_.
    auto edit = [&](const char* name, const QString& caption, model::SpanNumber f, const char* fill, const char* list) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        e->setMaximumWidth(110);
        form->addRow(caption, e);
        numbers_.push_back({e, f, fill, list});
    };
    edit("LabeledEditTvv", QStringLiteral("Температура воздуха, оС"), model::SpanNumber::Tvv, "%6.0f", "%6.0f");
    edit("LabeledEditVv", QStringLiteral("Скорость ветра, м/с"), model::SpanNumber::Vv, "%6.1f", "%6.1f");
    edit("LabeledEditAlfv", QStringLiteral("Направление ветра, о"), model::SpanNumber::Alfv, "%6.0f", "%6.0f");
    edit("LabeledEditIv", QStringLiteral("Ток линии, А"), model::SpanNumber::Iv, "%6.2f", "%6.0f");
    edit("LabeledEditBgv", QStringLiteral("Толщина стенки гололеда, см"), model::SpanNumber::Bgv, "%6.1f", "%6.1f");
    edit("LabeledEditGamma", QStringLiteral("Удельный вес гололеда, г/см**3"), model::SpanNumber::Gamma, "%6.1f",
         "%6.1f");
    // Each text change writes its number at once, unless the page itself is filling. A parse error
    // is reported only when editing finishes, and std::exchange resets it to 0 so it is told only
    // once.
    for (std::size_t i = 0; i < numbers_.size(); ++i) {
        connect(numbers_[i].edit, &QLineEdit::textChanged, this, [this, i] {
            if (!filling_) writeNumber(numbers_[i]);
        });
        connect(numbers_[i].edit, &QLineEdit::editingFinished, this, [this, i] {
            session_.sealTyping();
            if (int pos = std::exchange(numbers_[i].errorPos, 0))
                tell(asker_, qs(model::parseErrorMessage(pos)), Box::Error);
        });
    }
    middle->addWidget(conditions);
    sky_ = new QButtonGroup(this);
    auto* skyBox = skyChoiceBox("RadioGroup1", sky_);
    // The button id is the value stored as Tzv of the current span. It goes through edit(), so the
    // resulting notice does not refill the page.
    connect(sky_, &QButtonGroup::idClicked, this,
            [this](int id) { this->edit([&] { app::setSpanChoice(session_, model::SpanChoice::Tzv, id); }); });
    middle->addWidget(skyBox);
    sourceConditions_ = new QCheckBox(QStringLiteral("Учитывать температуру воздуху,  скорость и направление ветра"));
    sourceConditions_->setObjectName("CheckBoxUseSourceCondition");
    sourceConditions_->setChecked(session_.useSourceConditions);
    // The flag is set directly on the session rather than through edit().
    connect(sourceConditions_, &QCheckBox::toggled, this, [this](bool on) { session_.useSourceConditions = on; });
    middle->addWidget(sourceConditions_);
    auto* apply = new QPushButton(QStringLiteral("Применить ко всем пролётам"));
    apply->setObjectName("SpeedButton22");
    connect(apply, &QPushButton::clicked, this, [this] { applyToAllSpans(); });
    middle->addWidget(apply);

    auto* series = new QGroupBox(QStringLiteral("Серия расчетов"));
    series->setObjectName("GroupBoxSeries");
    series->setToolTip(QStringLiteral("Выполнение серии расчетов"));
    auto* sg = new QGridLayout(series);
    const char* spinNames[3] = {"SpinEdit1", "SpinEdit2", "SpinEdit3"};
    const char* editNames[3] = {"Edit1", "Edit2", "Edit3"};
    const QString stepHints[3] = {QStringLiteral("Приращение температуры "),
                                  QStringLiteral("Приращение скорости ветра"), QStringLiteral("Приращение тока")};
    sg->addWidget(new QLabel(QStringLiteral("Количество точек расчета")), 0, 0);
    // Axis 0 is temperature, 1 is wind speed and 2 is current. Counts go to NT/NV/NI and steps go
    // to dT/dV/dI of settings_ on every change. A step is stored whatever the parse gave, and its
    // error position waits for editingFinished.
    for (int i = 0; i < 3; ++i) {
        counts_[i] = new QSpinBox;
        counts_[i]->setObjectName(spinNames[i]);
        counts_[i]->setToolTip(QStringLiteral("Количество точек расчета"));
        counts_[i]->setRange(1, 100);
        counts_[i]->setValue(1);
        steps_[i] = new QLineEdit;
        steps_[i]->setObjectName(editNames[i]);
        steps_[i]->setToolTip(stepHints[i]);
        steps_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        steps_[i]->setMaximumWidth(90);
        sg->addWidget(counts_[i], i + 1, 0);
        sg->addWidget(new QLabel(stepHints[i].trimmed()), i + 1, 1);
        sg->addWidget(steps_[i], i + 1, 2);
        connect(counts_[i], &QSpinBox::valueChanged, this, [this, i](int v) {
            (i == 0 ? settings_.NT : i == 1 ? settings_.NV : settings_.NI) = v;
        });
        connect(steps_[i], &QLineEdit::textChanged, this, [this, i](const QString& t) {
            const auto p = model::StrToFloatChecked(us(t));
            stepErrors_[i] = p.errorPos;
            (i == 0 ? settings_.dT : i == 1 ? settings_.dV : settings_.dI) = p.value;
        });
        connect(steps_[i], &QLineEdit::editingFinished, this, [this, i] {
            if (int pos = std::exchange(stepErrors_[i], 0)) tell(asker_, qs(model::parseErrorMessage(pos)), Box::Error);
        });
    }
    auto* run = new QPushButton(QStringLiteral("Расчёт"));
    run->setObjectName("SpeedButton21");
    connect(run, &QPushButton::clicked, this, [this] { runSeries(); });
    sg->addWidget(run, 4, 0, 1, 3);
    middle->addWidget(series);
    auto* sweep = new QPushButton(QStringLiteral("Прогонка по ориентации пролёта и широте"));
    sweep->setObjectName("ButtonTest");
    connect(sweep, &QPushButton::clicked, this, [this] { runSweep(); });
    middle->addWidget(sweep);
    middle->addStretch();
    lay->addLayout(middle, 1);

    auto* right = new QVBoxLayout;
    view_ = new StudyView;
    view_->setObjectName("RichEdit2");
    right->addWidget(view_, 1);
    printBar_ = new ReportPrintBar;
    printBar_->setObjectName("PrintBarStudy");
    printBar_->setOutputGuard([this](const std::filesystem::path& p) { return app::outputRefusal(session_, p); });
    right->addWidget(printBar_);
    fileLabel_ = new QLabel;
    fileLabel_->setObjectName("LabelStudyFile");
    fileLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    right->addWidget(fileLabel_);
    lay->addLayout(right, 3);
    connect(&window_.events(), &SessionEvents::changed, this, [this](const app::Change& c) { sessionChanged(c); });
}

InitialDataPage::~InitialDataPage() = default;

// Both studies write to and show this same path.
std::filesystem::path InitialDataPage::studyFile() const { return session_.dataFolder / "111.txt"; }

// The fields are cleared when there is no current span, and the sky choice is then left as it was.
void InitialDataPage::fillFields(Formats formats) {
    const model::TySpan* s = app::currentSpan(session_);
    ++filling_;
    for (auto& f : numbers_) {
        if (!s) {
            f.edit->clear();
            continue;
        }
        // Showing changes nothing: the span keeps its value whatever precision the field shows.
        f.edit->setText(
            fixedText(formats == Formats::PageFill ? f.pageFillFormat : f.listFormat, model::spanNumber(*s, f.field)));
    }
    if (s) {
        if (QAbstractButton* b = sky_->button(s->Tzv)) {
            b->setChecked(true);
        } else {
            // An exclusive QButtonGroup will not uncheck its checked button, so exclusivity is
            // lifted while all buttons are cleared. An unknown Tzv then shows no choice.
            sky_->setExclusive(false);
            for (auto* x : sky_->buttons()) x->setChecked(false);
            sky_->setExclusive(true);
        }
    }
    --filling_;
}

// The value is written whatever the parse returned; only the error position is kept for
// editingFinished.
void InitialDataPage::writeNumber(NumberField& f) {
    const auto p = model::StrToFloatChecked(us(f.edit->text()));
    f.errorPos = p.errorPos;
    edit([&] { app::setSpanNumber(session_, f.field, p.value); });
}

// applying_ is a counter, so nested edits stay guarded. The catch path lowers it before
// rethrowing, so a failing command does not leave the page ignoring every later change.
void InitialDataPage::edit(const std::function<void()>& apply) {
    ++applying_;
    try {
        apply();
    } catch (...) {
        --applying_;
        throw;
    }
    --applying_;
}

// Both study checks come before the applying_ test, so a stale table is dropped even for the
// page's own edits or while the page is hidden. k is the current span of the current line, or 0
// when CurLine is out of range.
void InitialDataPage::sessionChanged(const app::Change& c) {
    if (c.has(app::Change::Network)) clearStudy();
    const int l = session_.set.CurLine;
    const int k = l >= 1 && l <= session_.set.LineCount ? session_.set.CurSpan[l] : 0;
    // The table of a study belongs to the span it was made for.
    if (studyLine_ != 0 && (studyLine_ != l || studySpan_ != k)) clearStudy();
    if (applying_ || !shownPage()) return;
    // A full refill happens when the lines change, when the current line changes, when the current
    // line's span count changes, or on navigation with a nonzero line and firstSpan 0. Other
    // navigation, or a change touching the current span, refreshes only the fields and the list
    // focus.
    if (c.has(app::Change::Lines) || (c.has(app::Change::Line) && c.line == l) ||
        (c.has(app::Change::Spans) && c.line == l && c.spanCountChanged) ||
        (c.has(app::Change::Navigation) && c.line != 0 && c.firstSpan == 0)) {
        pageFill();
    } else if (c.has(app::Change::Navigation) || c.touchesSpan(l, k)) {
        fillFields(Formats::ListSelection);
        focusCurrentSpan();
    }
}

// filling_ keeps the row change from showing the current span from calling selectSpan again.
void InitialDataPage::focusCurrentSpan() {
    ++filling_;
    spanList_->showCurrentSpan(session_);
    --filling_;
}

// fillFields raises filling_ itself, so only the combo and list refill are wrapped here.
void InitialDataPage::pageFill() {
    const auto& set = session_.set;
    ++filling_;
    fillLineBox(lineBox_, set);
    spanList_->fill(app::currentLine(session_));
    --filling_;
    fillFields(Formats::PageFill);
    focusCurrentSpan();
}

// applying_ suppresses the refill from the navigation notice; the fields are then shown in the
// list-selection formats.
void InitialDataPage::selectSpan(int k) {
    ++applying_;
    app::selectSpan(session_, k);
    --applying_;
    fillFields(Formats::ListSelection);
}

// Indices outside 1..LineCount are ignored.
void InitialDataPage::selectLine(int line) {
    if (line < 1 || line > session_.set.LineCount) return;
    ++applying_;
    session_.setCurrentLine(line);
    --applying_;
    pageFill();
}

void InitialDataPage::applyToAllSpans() { app::copyToAllSpans(session_, model::SpanGroup::DesignConditions); }

// The line and span recorded here are what sessionChanged compares against. An interrupted run
// still shows its partial table, marked "(расчёт прерван)" in the label.
void InitialDataPage::showStudy(std::string bytes, bool complete) {
    view_->setBytes(std::move(bytes));
    // The table says what it was made for; choosing another span clears it.
    const int l = session_.set.CurLine;
    studyLine_ = l;
    studySpan_ = session_.set.CurSpan[l];
    const model::TySpan* s = app::currentSpan(session_);
    const QString what = s ? QStringLiteral("Линия %1, пролёт %2: ").arg(l).arg(qs(app::spanName(*s))) : QString();
    fileLabel_->setText(what + qs(studyFile()) + (complete ? QString() : QStringLiteral(" (расчёт прерван)")));
}

void InitialDataPage::clearStudy() {
    studyLine_ = studySpan_ = 0;
    view_->setBytes({});
    printBar_->clearDocument();
    fileLabel_->clear();
}

// Nothing happens without a current span. If the run returns any messages, each is told as an
// error and the previous table stays. The print builder copies heading and reads the view's bytes
// only when a document is asked for.
template <class Run>
void InitialDataPage::runStudy(const Run& run, const app::ReportHeading& heading) {
    if (!app::currentSpan(session_)) return;
    app::StudyFile r = run();
    if (!r.messages.empty()) {
        for (const auto& m : r.messages) tell(asker_, qs(m.text), Box::Error);
        return;
    }
    showStudy(std::move(r.bytes), r.complete);
    printBar_->setDocument([this, heading] { return print::studyDocument(heading, view_->bytes()); },
                           qs(heading.fileStem));
}

void InitialDataPage::runSeries() {
    runStudy([this] { return app::calculationSeries(session_, settings_, studyFile(), window_.worker()); },
             app::seriesHeading(session_, settings_));
}

void InitialDataPage::runSweep() {
    runStudy([this] { return app::latitudeSweep(session_, studyFile(), window_.worker()); },
             app::sweepHeading(session_));
}

// pages() is tested first because it can be null.
bool InitialDataPage::shownPage() const { return window_.pages() && window_.pages()->currentWidget() == this; }

}  // namespace ui
