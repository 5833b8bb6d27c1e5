/*
 * Shows and edits the current span of the current line: a line chooser, a span list with
 * navigation and add, insert and delete tools, fields for the tower numbers, comment, geometry,
 * conductor, regions, sea level, method, stress and first obstacle, and buttons that open the
 * obstacle, profile and initial-conditions windows. Every write from a field goes through edit(),
 * which raises applying_ so that sessionChanged ignores the notification the write itself causes.
 * filling_ is raised while the page puts values into its widgets, so their change signals do not
 * write back into the span. sessionChanged chooses, for each session change, between a full refill
 * (pageFill), a refresh of the shown span (showSpan) and renaming list items. The method radio
 * buttons are mirrored into session_.twoPointMethod.
 */
#include "ui/span_page.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <span>
#include <utility>

#include "app/calculations.h"
#include "app/edits.h"
#include "catalogs/conductor_catalog.h"
#include "engine/report.h"
#include "model/format.h"
#include "model/numbers.h"
#include "model/span_edits.h"
#include "model/text.h"
#include "ui/initial_conditions_window.h"
#include "ui/main_window.h"
#include "ui/measurement_points_window.h"
#include "ui/obstacles_window.h"
#include "ui/profile_window.h"
#include "ui/session_events.h"
#include "ui/span_sketch.h"

namespace ui {

// One span-number field: its editor, the span number it writes, the printf-style format fillFields
// shows it with, and whether the write also goes to the selected spans.
struct SpanPage::NumberField {
    QLineEdit* edit;
    model::SpanNumber field;
    const char* format;
    bool toSelected;  // a "sel" control: written to the selected spans too
    // Position where the last parse of the text failed, 0 when it parsed; kept while typing and
    // reported and reset to 0 when editing finishes.
    int errorPos = 0;
};

namespace {

// A row of a caption, a field and its unit.
QWidget* captioned(const QString& caption, QWidget* field, const QString& unit = {}) {
    // The caption is the buddy of the field, so its mnemonic moves focus there; the field gets
    // stretch 1 and takes the spare width, and the unit label is added only when one is given.
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* c = new QLabel(caption);
    c->setBuddy(field);
    l->addWidget(c);
    l->addWidget(field, 1);
    if (!unit.isEmpty()) l->addWidget(new QLabel(unit));
    return w;
}

// Right-aligned in a fixed-width font, so numbers formatted with the same width ("%8.2f") line up
// under each other.
QLineEdit* numberEdit(const char* name, const QString& hint = {}) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    e->setMaximumWidth(110);
    if (!hint.isEmpty()) e->setToolTip(hint);
    return e;
}

QComboBox* choiceBox(const char* name, const QString& hint = {}) {
    auto* b = new QComboBox;
    b->setObjectName(name);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

QPushButton* forAllSpans(const char* name) {
    auto* b = new QPushButton(QStringLiteral("Для всех пролётов"));
    b->setObjectName(name);
    return b;
}

}  // namespace

// The widgets are built before subscribing, so a session change never reaches fields that do not
// exist yet; the connection has this as its context and ends with the page.
SpanPage::SpanPage(TForm1& window, app::Session& session, Asker& asker, QWidget* parent)
    : QWidget(parent), window_(window), session_(session), asker_(asker) {
    setObjectName("TSVnUsl");
    build();
    connect(&window_.events(), &SessionEvents::changed, this, [this](const app::Change& c) { sessionChanged(c); });
}

SpanPage::~SpanPage() = default;

void SpanPage::build() {
    auto* lay = new QHBoxLayout(this);
    // The line, the navigation and the span list.
    auto* left = new QVBoxLayout;
    lineBox_ = choiceBox("ComboBoxVL", QStringLiteral("Выберите ВЛ"));
    connect(lineBox_, &QComboBox::activated, this, [this](int i) { selectLine(i + 1); });
    left->addWidget(lineBox_);
    auto* bar = new QToolBar;
    bar->setObjectName("ToolBarSpans");
    // Adds one toolbar action whose tooltip is its hint and whose trigger runs fn on this page.
    auto add = [&](const char* name, const QString& hint, QStyle::StandardPixmap icon, auto fn) {
        QAction* a = bar->addAction(style()->standardIcon(icon), hint);
        a->setObjectName(name);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, fn);
    };
    add("SpeedButton8", QStringLiteral("В начало списка"), QStyle::SP_MediaSkipBackward, [this] { firstSpan(); });
    add("SpeedButton9", QStringLiteral("Предыдущий пролет"), QStyle::SP_MediaSeekBackward, [this] { previousSpan(); });
    add("SpeedButton10", QStringLiteral("Следующий пролет"), QStyle::SP_MediaSeekForward, [this] { nextSpan(); });
    add("SpeedButton11", QStringLiteral("В конец списка"), QStyle::SP_MediaSkipForward, [this] { lastSpan(); });
    bar->addSeparator();
    add("SpeedButton12", QStringLiteral("Добавить пролет"), QStyle::SP_FileDialogNewFolder, [this] { addSpan(); });
    add("SpeedButton13", QStringLiteral("Вставить пролет в список"), QStyle::SP_FileDialogStart,
        [this] { insertSpan(); });
    add("SpeedButton14", QStringLiteral("Удалить пролет из списка"), QStyle::SP_TrashIcon, [this] { deleteSpan(); });
    left->addWidget(bar);
    spanList_ = new SpanList("ListBoxSpRp");
    // currentRowChanged also fires while the list is refilled or moved to the current span;
    // filling_ is raised then, and row is -1 when the list is emptied, so neither case selects a
    // span. Rows are 0-based, span numbers 1-based.
    connect(spanList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_ && row >= 0) selectSpan(row + 1);
    });
    left->addWidget(spanList_, 1);
    lay->addLayout(left, 1);

    // The fields of the span.
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* fields = new QWidget;
    auto* grid = new QGridLayout(fields);
    area->setWidget(fields);
    lay->addWidget(area, 3);

    auto* towers = new QGroupBox;
    auto* tl = new QGridLayout(towers);
    nop1_ = new QLineEdit;
    nop1_->setObjectName("EditNop1");
    nop1_->setToolTip(QStringLiteral("Номер второй опоры"));
    nop1_->setMaxLength(model::kNopLen);
    nop2_ = new QLineEdit;
    nop2_->setObjectName("EditNop2");
    nop2_->setToolTip(QStringLiteral("Номер первой опоры"));
    nop2_->setMaxLength(model::kNopLen);
    comm_ = new QLineEdit;
    comm_->setObjectName("EditComm");
    comm_->setToolTip(QStringLiteral("Комментарий"));
    comm_->setPlaceholderText(QStringLiteral("Комментарий"));
    comm_->setMaxLength(model::kCommLen);
    tl->addWidget(captioned(QStringLiteral("№ опоры"), nop1_), 0, 0);
    tl->addWidget(captioned(QStringLiteral("№ опоры"), nop2_), 0, 1);
    tl->addWidget(comm_, 1, 0, 1, 2);
    grid->addWidget(towers, 0, 0, 1, 2);
    // Both tower fields share their handlers; first tells which of the two text slots of the span
    // a field writes.
    for (auto* e : {nop1_, nop2_}) {
        const bool first = e == nop1_;
        connect(e, &QLineEdit::textChanged, this, [this, e, first] { writeTowerNumber(e, first); });
        // Sealing makes the next keystrokes a new undo command; a text error caught while typing
        // is shown once here, and std::exchange empties it so it is not shown again.
        connect(e, &QLineEdit::editingFinished, this, [this] {
            session_.sealTyping();
            if (!pendingError_.isEmpty()) tell(asker_, std::exchange(pendingError_, {}), Box::Error);
        });
    }
    // Written on every keystroke; a refused text is kept in pendingError_ and reported only when
    // editing finishes, not on each key.
    connect(comm_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (filling_) return;
        try {
            edit([&] { app::setSpanText(session_, model::SpanText::Comm, us(t)); });
        } catch (const model::TextError& e) {
            pendingError_ = qs(e.what());
        }
    });
    connect(comm_, &QLineEdit::editingFinished, this, [this] {
        session_.sealTyping();
        if (!pendingError_.isEmpty()) tell(asker_, std::exchange(pendingError_, {}), Box::Error);
    });

    // Geometry beside a sketch that names the quantities.
    auto* geometry = new QGroupBox;
    auto* gl = new QGridLayout(geometry);
    // The order matters: entries 0 to 4 are placed in the geometry box and 5 and 6 in the place
    // box by index below. Only Fi is written to the selected spans as well.
    numbers_ = {
        {numberEdit("EditHpr1"), model::SpanNumber::Hpr1, "%8.2f", false},
        {numberEdit("EditHpr2"), model::SpanNumber::Hpr2, "%8.2f", false},
        {numberEdit("EditH1", QStringLiteral("Высота установки опоры")), model::SpanNumber::H1, "%8.2f", false},
        {numberEdit("EditH2"), model::SpanNumber::H2, "%8.2f", false},
        {numberEdit("EditLpr", QStringLiteral("Длина пролета")), model::SpanNumber::Lpr, "%8.2f", false},
        {numberEdit("EditFi"), model::SpanNumber::Fi, "%6.0f", true},
        {numberEdit("EditAngP", QStringLiteral("Ориентация пролета по отношению к меридиану")), model::SpanNumber::AngP,
         "%6.0f", false},
    };
    const QString m = QStringLiteral("м");
    gl->addWidget(captioned(QStringLiteral("hпр1="), numbers_[0].edit, m), 0, 0);
    gl->addWidget(captioned(QStringLiteral("hпр2="), numbers_[1].edit, m), 0, 1);
    gl->addWidget(captioned(QStringLiteral("Ноп1="), numbers_[2].edit, m), 1, 0);
    gl->addWidget(captioned(QStringLiteral("Ноп2="), numbers_[3].edit, m), 1, 1);
    gl->addWidget(captioned(QStringLiteral("Lпр="), numbers_[4].edit, m), 2, 0);
    auto* sketch = new SpanSketch;
    gl->addWidget(sketch, 3, 0, 1, 2);
    grid->addWidget(geometry, 1, 0, 2, 1);
    // Each handler keeps the index and looks the field up in numbers_ when it runs.
    for (std::size_t i = 0; i < numbers_.size(); ++i) {
        QLineEdit* e = numbers_[i].edit;
        // textChanged also fires when fillFields sets the text; filling_ keeps that from becoming
        // an edit.
        connect(e, &QLineEdit::textChanged, this, [this, i] {
            if (!filling_) writeNumber(numbers_[i]);
        });
        connect(e, &QLineEdit::editingFinished, this, [this, i] {
            session_.sealTyping();
            // std::exchange resets errorPos to 0, so each refused text is reported once per
            // finished edit.
            if (int pos = std::exchange(numbers_[i].errorPos, 0))
                tell(asker_, qs(model::parseErrorMessage(pos)), Box::Error);
        });
    }

    // Conductor, place and regions.
    auto* conductor = new QGroupBox;
    auto* cl = new QGridLayout(conductor);
    conductor_ = choiceBox("ComboBoxPr", QStringLiteral("Выберите тип провода"));
    conductor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    conductor_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Catalogue numbers are 1-based, item 0 being conductor 1; an index outside the catalogue
    // count writes nothing. After a choice the shown conductor is a listed one, so the placeholder
    // that named an unlisted conductor is cleared.
    connect(conductor_, &QComboBox::activated, this, [this](int i) {
        if (i < 0 || i >= session_.cats.conductors.CatCount) return;
        edit([&] { app::setConductor(session_, i + 1, selectedSpans()); });
        conductor_->setPlaceholderText({});
    });
    mpr_ = new QSpinBox;
    mpr_->setObjectName("SpinEditMpr");
    mpr_->setToolTip(QStringLiteral("Количество проводов в фазе"));
    mpr_->setRange(1, model::kMaxMpr);
    // valueChanged also fires when fillFields sets the value, hence the filling_ check.
    connect(mpr_, &QSpinBox::valueChanged, this, [this](int v) {
        if (!filling_) edit([&] { app::setSpanChoice(session_, model::SpanChoice::Mpr, v, selectedSpans()); });
    });
    auto* allConductor = forAllSpans("SpeedButton26");
    connect(allConductor, &QPushButton::clicked, this, [this] { copyToAllSpans(model::SpanGroup::Conductor); });
    cl->addWidget(captioned(QStringLiteral("Провод"), conductor_), 0, 0, 1, 2);
    cl->addWidget(captioned(QStringLiteral("Кол-во проводов"), mpr_), 1, 0);
    cl->addWidget(allConductor, 1, 1);
    terrain_ = choiceBox("ComboBoxTM");
    // Terrain is stored as the 0-based item index, unlike the regions below, which are stored as
    // index + 1.
    for (const char* t : model::kTerrainText) terrain_->addItem(qs(t));
    connect(terrain_, &QComboBox::activated, this,
            [this](int i) { edit([&] { app::setSpanChoice(session_, model::SpanChoice::TM, i, selectedSpans()); }); });
    cl->addWidget(captioned(QStringLiteral("Тип местности"), terrain_), 2, 0, 1, 2);
    grid->addWidget(conductor, 1, 1);

    auto* place = new QGroupBox;
    auto* pl = new QGridLayout(place);
    pl->addWidget(captioned(QStringLiteral("Географическая широта"), numbers_[5].edit, QStringLiteral("о")), 0, 0);
    pl->addWidget(captioned(QStringLiteral("Ориентация пролета"), numbers_[6].edit, QStringLiteral("о")), 0, 1);
    iceRegion_ = choiceBox("ComboBoxRegG");
    windRegion_ = choiceBox("ComboBoxRegV");
    // Regions 1 to 7 become items 0 to 6; entry 0 of kRegionText is not listed.
    for (int r = 1; r <= 7; ++r) {
        iceRegion_->addItem(qs(model::kRegionText[r]));
        windRegion_->addItem(qs(model::kRegionText[r]));
    }
    connect(iceRegion_, &QComboBox::activated, this, [this](int i) {
        edit([&] { app::setSpanChoice(session_, model::SpanChoice::RegG, i + 1, selectedSpans()); });
    });
    connect(windRegion_, &QComboBox::activated, this, [this](int i) {
        edit([&] { app::setSpanChoice(session_, model::SpanChoice::RegV, i + 1, selectedSpans()); });
    });
    auto* allRegions = forAllSpans("SpeedButton29");
    connect(allRegions, &QPushButton::clicked, this, [this] { copyToAllSpans(model::SpanGroup::Regions); });
    pl->addWidget(captioned(QStringLiteral("Район по гололеду"), iceRegion_), 1, 0);
    pl->addWidget(captioned(QStringLiteral("Район по ветру"), windRegion_), 1, 1);
    pl->addWidget(allRegions, 2, 1);
    grid->addWidget(place, 2, 1);

    // Sea level, method, stress.
    auto* sea = new QGroupBox(QStringLiteral("Высота над уровнем моря"));
    sea->setObjectName("GroupBoxSea");
    auto* sl = new QVBoxLayout(sea);
    useSea_ = new QRadioButton(QStringLiteral("Учитывать"));
    useSea_->setObjectName("RadioButtonUseSea");
    notUseSea_ = new QRadioButton(QStringLiteral("Не учитывать"));
    notUseSea_->setObjectName("RadioButtonNotUseSea");
    auto* allSea = forAllSpans("SpeedButton33");
    connect(allSea, &QPushButton::clicked, this, [this] { copyToAllSpans(model::SpanGroup::UseSea); });
    for (auto* b : {useSea_, notUseSea_}) {
        sl->addWidget(b);
        // clicked comes only from the user; both buttons share one handler that reads useSea_, and
        // the choice is written to the current span only, no selected spans being passed.
        connect(b, &QRadioButton::clicked, this, [this] {
            const int use = useSea_->isChecked() ? 1 : 0;
            edit([&] { app::setSpanChoice(session_, model::SpanChoice::UseSea, use); });
        });
    }
    sl->addWidget(allSea);
    grid->addWidget(sea, 3, 0);

    auto* method = new QGroupBox(QStringLiteral("Построение пролёта"));
    method->setObjectName("GroupBoxMethod");
    auto* ml = new QVBoxLayout(method);
    oneZam_ = new QRadioButton(QStringLiteral("По одному замеру"));
    oneZam_->setObjectName("RadioButtonUseOneZam");
    twoZam_ = new QRadioButton(QStringLiteral("По двум замерам"));
    twoZam_->setObjectName("RadioButtonUseTwoZamer");
    oneZam_->setChecked(true);
    // Mouse presses on this button are taken over in eventFilter; toggled keeps the session flag
    // in step however the button gets checked.
    twoZam_->installEventFilter(this);
    connect(twoZam_, &QRadioButton::toggled, this, [this](bool on) { session_.twoPointMethod = on; });
    ml->addWidget(oneZam_);
    ml->addWidget(twoZam_);
    ml->addStretch();
    grid->addWidget(method, 3, 1);

    auto* stress = new QGroupBox;
    auto* stl = new QHBoxLayout(stress);
    si_ = numberEdit("LabeledEditSi");
    // Stress is computed, not typed; it is shown by fillFields, showSpan and showStress.
    si_->setReadOnly(true);
    stl->addWidget(captioned(QStringLiteral("Напряжение в проводе, кг/мм2"), si_));
    grid->addWidget(stress, 4, 0);

    // The first obstacle.
    auto* obstacle = new QGroupBox;
    auto* ol = new QGridLayout(obstacle);
    prepSelector_ = choiceBox("ComboBoxSelectPrep");
    // This also fires when the index is set programmatically, except inside setUpObstacleSelector,
    // which blocks the signals while it rebuilds the items.
    connect(prepSelector_, &QComboBox::currentIndexChanged, this, [this](int i) { showObstacle(i); });
    lprep_ = new QLabel;
    lprep_->setObjectName("LabelLprep");
    hprep_ = new QLabel;
    hprep_->setObjectName("LabelHprep");
    for (auto* l : {lprep_, hprep_}) {
        l->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        l->setMinimumWidth(80);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    prepKind_ = choiceBox("ComboBoxTPrp");
    for (const char* k : model::kObstacleText) prepKind_->addItem(qs(k));
    // The kind is shown for the obstacle picked in the selector, never edited here.
    prepKind_->setEnabled(false);
    ol->addWidget(prepSelector_, 0, 0);
    ol->addWidget(captioned(QStringLiteral("Lпреп="), lprep_, m), 0, 1);
    ol->addWidget(captioned(QStringLiteral("hпреп="), hprep_, m), 0, 2);
    ol->addWidget(prepKind_, 1, 0, 1, 3);
    grid->addWidget(obstacle, 4, 1);

    // The windows of the span.
    auto* windows = new QHBoxLayout;
    // Adds one button to the row of window buttons and runs fn on this page when it is clicked.
    auto button = [&](const char* name, const QString& text, auto fn) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, fn);
        windows->addWidget(b);
    };
    button("SpeedButton20", QStringLiteral("Препятствия"), [this] { showObstacles(); });
    button("SpeedButton19", QStringLiteral("Задать профиль трассы"), [this] { showProfile(); });
    button("SpeedButton23", QStringLiteral("Начальные условия"), [this] { showInitialConditions(); });
    windows->addStretch();
    grid->addLayout(windows, 5, 0, 1, 2);
    // Stretching the empty row below the last used one keeps the groups at the top when the page
    // is taller than they need.
    grid->setRowStretch(6, 1);
}

bool SpanPage::twoPointMethod() const { return twoZam_->isChecked(); }

// toggled does not fire when the button is already checked, so the session flag is set here as
// well.
void SpanPage::setTwoPointMethod(bool two) {
    (two ? twoZam_ : oneZam_)->setChecked(true);
    session_.twoPointMethod = two;
}

// Selection rows are 0-based and arrive in selection order; they are made 1-based span numbers and
// sorted ascending. Empty when nothing is selected.
std::vector<int> SpanPage::selectedSpans() const {
    std::vector<int> out;
    for (const QModelIndex& i : spanList_->selectionModel()->selectedRows()) out.push_back(i.row() + 1);
    std::sort(out.begin(), out.end());
    return out;
}

// A counter, not a flag, so an edit made inside another edit still leaves applying_ raised until
// the outer one ends; the catch lowers it before rethrowing so a failed edit does not leave later
// notifications ignored.
void SpanPage::edit(const std::function<void()>& apply) {
    // The fields show what was typed; the notification of this edit need not refill them.
    ++applying_;
    try {
        apply();
    } catch (...) {
        --applying_;
        throw;
    }
    --applying_;
}

// The parsed value is written on each keystroke; a nonzero errorPos is only remembered here and
// reported by the editingFinished handler.
void SpanPage::writeNumber(NumberField& f) {
    const auto p = model::StrToFloatChecked(us(f.edit->text()));
    f.errorPos = p.errorPos;
    // A "sel" control writes to the selected spans too, the others to the current one only.
    edit([&] { app::setSpanNumber(session_, f.field, p.value, f.toSelected ? selectedSpans() : std::vector<int>{}); });
}

// Writing the same text again would make an edit that changes nothing, so equal text returns
// early. After a write the list item of the current span (row CurSpan - 1) is renamed, since the
// list names spans by their towers.
void SpanPage::writeTowerNumber(QLineEdit* e, bool first) {
    if (filling_) return;
    const model::TySpan* s = app::currentSpan(session_);
    if (!s) return;
    const auto which = first ? model::SpanText::Nop1 : model::SpanText::Nop2;
    if (us(e->text()) == model::spanText(*s, which)) return;
    try {
        edit([&] { app::setSpanText(session_, which, us(e->text())); });
    } catch (const model::TextError& err) {
        pendingError_ = qs(err.what());
        return;
    }
    if (QListWidgetItem* item = spanList_->item(session_.set.CurSpan[session_.set.CurLine] - 1))
        item->setText(SpanList::itemText(*app::currentSpan(session_)));
}

// With no current span the text fields are emptied and the combo boxes, spin box and radio buttons
// keep what they showed.
void SpanPage::fillFields() {
    const model::TySpan* s = app::currentSpan(session_);
    ++filling_;
    if (!s) {
        for (auto* e : {nop1_, nop2_, comm_, si_}) e->clear();
        for (auto& f : numbers_) f.edit->clear();
        --filling_;
        return;
    }
    // Showing changes nothing: the span keeps its values whatever precision a field shows.
    nop1_->setText(qs(s->Nop1));
    nop2_->setText(qs(s->Nop2));
    comm_->setText(qs(s->Comm));
    for (auto& f : numbers_) f.edit->setText(fixedText(f.format, model::spanNumber(*s, f.field)));
    // Clamped into the spin box range: an Mpr of 0 shows 1.
    mpr_->setValue(std::clamp(int(s->Mpr), 1, model::kMaxMpr));
    // A region outside 1 to 7 shows no item (index -1) instead of a wrong one.
    iceRegion_->setCurrentIndex(s->RegG >= 1 && s->RegG <= 7 ? s->RegG - 1 : -1);
    windRegion_->setCurrentIndex(s->RegV >= 1 && s->RegV <= 7 ? s->RegV - 1 : -1);
    si_->setText(fixedText("%6.2f", s->Si));
    (s->UseSea == 1 ? useSea_ : notUseSea_)->setChecked(true);
    --filling_;
}

// Returns whether the chooser was rebuilt. CatCount is clamped to 0..kMaxCat, so a negative count
// gives an empty list and a count above the array size cannot read past it.
bool SpanPage::fillConductors() {
    const auto& cat = session_.cats.conductors;
    const auto entries = std::span(cat.Cat.v).first(std::size_t(std::clamp(cat.CatCount, 0, catalogs::kMaxCat)));
    // Comparing is cheap; the chooser of up to 255 texts is not.
    if (std::ranges::equal(entries, listed_)) return false;
    listed_.assign(entries.begin(), entries.end());
    conductor_->clear();
    for (const model::TyConductor& c : listed_) conductor_->addItem(qs(catalogs::ConductorListText(c)));
    return true;
}

void SpanPage::catalogueChanged() {
    if (fillConductors()) showConductor();
}

// The span's conductor is looked up by its list text; findText gives -1 when it is not listed,
// which shows no item and puts its name in the placeholder. Needs the chooser filled by
// fillConductors first.
void SpanPage::showConductor() {
    const model::TySpan* s = app::currentSpan(session_);
    if (!s) return;
    const QString text = qs(catalogs::ConductorListText(s->Pr));
    const int i = conductor_->findText(text);
    conductor_->setCurrentIndex(i);
    // A conductor that is not in the catalogue is still named.
    conductor_->setPlaceholderText(i < 0 ? text : QString());
    // Terrain outside 0 to 3 shows no item; the obstacle kind is clamped to the 13 kinds, 0 to 12.
    terrain_->setCurrentIndex(s->TM >= 0 && s->TM <= 3 ? s->TM : -1);
    prepKind_->setCurrentIndex(std::clamp(int(s->Prep[1].TPrp), 0, 12));
}

// The blocker stays until return, so neither clear, addItem nor setCurrentIndex(0) calls
// showObstacle; the labels and kind of the first obstacle are set directly instead. afterDeletion
// prefixes each item with "#". The item count is PrepCount clamped to 1..kMaxPrep: a count of 0
// lists one item, a count over kMaxPrep lists kMaxPrep.
void SpanPage::setUpObstacleSelector(bool afterDeletion) {
    const model::TySpan* s = app::currentSpan(session_);
    lprep_->clear();
    hprep_->clear();
    prepKind_->setEnabled(false);
    prepSelector_->setEnabled(true);
    QSignalBlocker block(prepSelector_);
    prepSelector_->clear();
    if (!s) return;
    if (model::hasObstacles(*s)) {
        // A count of 0 with a first obstacle shows that one (the stored count stays).
        for (int i = 1; i <= std::clamp(s->PrepCount, 1, model::kMaxPrep); ++i)
            prepSelector_->addItem((afterDeletion ? QStringLiteral("#") : QString()) + QString::number(i));
        lprep_->setText(fixedText("%8.2f", s->Prep[1].Lprep));
        hprep_->setText(fixedText("%8.2f", s->Prep[1].Hprep));
    }
    if (prepSelector_->count() == 0) {
        prepSelector_->setCurrentIndex(-1);
        prepKind_->setCurrentIndex(-1);
        prepSelector_->setEnabled(false);
        prepKind_->setEnabled(false);
        return;
    }
    prepSelector_->setCurrentIndex(0);
}

// Selector items are 0-based and obstacles 1-based: item 0 shows Prep[1]. Out-of-range items show
// nothing.
void SpanPage::showObstacle(int item) {
    const model::TySpan* s = app::currentSpan(session_);
    if (!s || item < 0 || item >= model::kMaxPrep) return;
    const model::TyPrep& p = s->Prep[item + 1];
    lprep_->setText(fixedText("%.2f", p.Lprep));
    hprep_->setText(fixedText("%.2f", p.Hprep));
    prepKind_->setCurrentIndex(std::clamp(int(p.TPrp), 0, 12));
}

// Moving the list to the current row emits currentRowChanged; filling_ stops that from selecting
// the span again.
void SpanPage::focusCurrentSpan() {
    ++filling_;
    spanList_->showCurrentSpan(session_);
    --filling_;
}

// The line box, list and conductor chooser are filled under filling_ so their signals write
// nothing; the fields come after, and showConductor needs the chooser fillConductors built. Ends
// with spanShown for listeners.
void SpanPage::pageFill() {
    const auto& set = session_.set;
    ++filling_;
    fillLineBox(lineBox_, set);
    spanList_->fill(app::currentLine(session_));
    fillConductors();
    --filling_;
    fillFields();
    showConductor();
    focusCurrentSpan();
    setUpObstacleSelector();
    emit spanShown();
}

// Refreshes the span without rebuilding the line box, the span list or the conductor list, which
// pageFill also does.
void SpanPage::showSpan() {
    fillFields();
    showConductor();
    setUpObstacleSelector();
    focusCurrentSpan();
    si_->setText(app::currentSpan(session_) ? fixedText("%.2f", app::currentSpan(session_)->Si) : QString());
}

// Run after the user picks a span: the method follows the span, and the stress is recomputed from
// the measurement chosen in the initial-conditions window, which is created on first use.
void SpanPage::spanDisplay() {
    const model::TySpan* s = app::currentSpan(session_);
    if (s) {
        setTwoPointMethod(model::suggestsTwoPointMethod(*s));
        // The stress recomputed from the measurements: a change is a command of its own.
        app::refreshSpanStress(session_, initialConditions().curZam());
    }
    showSpan();
    emit spanShown();
}

// Notifications caused by this page's own edits are skipped: the fields already show them. k is 0
// when the current line number is out of range.
void SpanPage::sessionChanged(const app::Change& c) {
    if (applying_) return;
    const int l = session_.set.CurLine;
    const int k = l >= 1 && l <= session_.set.LineCount ? session_.set.CurSpan[l] : 0;
    const bool navigated = c.has(app::Change::Navigation) || c.has(app::Change::Lines);
    if (c.has(app::Change::Catalogues)) catalogueChanged();
    if (navigated) {
        // The method follows the span shown; it steers the calculations.
        const model::TySpan* s = app::currentSpan(session_);
        // Updated even while the page is hidden, since the method steers the calculations.
        setTwoPointMethod(s && model::suggestsTwoPointMethod(*s));
    }
    // A hidden page refills nothing; it only tells listeners that another span is current.
    if (!shownPage()) {
        if (navigated) emit spanShown();
        return;
    }
    // A full refill when the lines changed, the current line changed, the current line's span
    // count changed, or a navigation change names a line with firstSpan 0; otherwise the shown
    // span is refreshed when navigation happened or the change touches span k of line l.
    if (c.has(app::Change::Lines) || (c.has(app::Change::Line) && c.line == l) ||
        (c.has(app::Change::Spans) && c.line == l && c.spanCountChanged) ||
        (c.has(app::Change::Navigation) && c.line != 0 && c.firstSpan == 0)) {
        pageFill();
    } else if (navigated || c.touchesSpan(l, k)) {
        showSpan();
        emit spanShown();
    }
    // The list names the spans by their towers: changed ones are named anew.
    if (c.has(app::Change::Spans) && c.line == l && !c.spanCountChanged) refreshSpanNames(c.firstSpan, c.lastSpan);
}

// Only when the list has a row per span; a first below 1 renames all spans, e.g. first 0 on a
// 5-span line renames 1 to 5, and last is cut to the span count.
void SpanPage::refreshSpanNames(int first, int last) {
    const model::TyLine* line = app::currentLine(session_);
    if (!line || spanList_->count() != line->SpanCount) return;
    if (first < 1) first = 1, last = line->SpanCount;
    for (int k = first; k <= std::min(last, line->SpanCount); ++k)
        spanList_->item(k - 1)->setText(SpanList::itemText(line->Spans[std::size_t(k)]));
}

void SpanPage::selectSpan(int k) {
    app::selectSpan(session_, k);
    spanDisplay();
}

void SpanPage::firstSpan() { selectSpan(1); }

// Nothing happens on span 1 or when there is no current line.
void SpanPage::previousSpan() {
    if (session_.set.CurLine >= 1 && session_.set.CurSpan[session_.set.CurLine] >= 2)
        selectSpan(session_.set.CurSpan[session_.set.CurLine] - 1);
}

// Nothing happens on the last span or when there is no current line.
void SpanPage::nextSpan() {
    const model::TyLine* line = app::currentLine(session_);
    if (line && session_.set.CurSpan[session_.set.CurLine] < line->SpanCount)
        selectSpan(session_.set.CurSpan[session_.set.CurLine] + 1);
}

void SpanPage::lastSpan() {
    if (const model::TyLine* line = app::currentLine(session_)) selectSpan(line->SpanCount);
}

// The page redraws nothing here itself.
void SpanPage::addSpan() { app::addSpan(session_); }

void SpanPage::insertSpan() { app::insertSpan(session_); }

void SpanPage::deleteSpan() { app::deleteSpan(session_, asker_); }

void SpanPage::selectLine(int line) {
    if (line < 1 || line > session_.set.LineCount) return;
    session_.setCurrentLine(line);
    pageFill();
}

void SpanPage::copyToBuffer() { buffer_.copy(session_); }

void SpanPage::pasteFromBuffer() { buffer_.paste(session_); }

void SpanPage::copyToAllSpans(model::SpanGroup group) { app::copyToAllSpans(session_, group); }

// Created on first use, parented to the main window and kept for later calls; its callbacks save
// the file and show the new stress.
TFormRU& SpanPage::initialConditions() {
    if (!initialConditions_)
        initialConditions_ = new TFormRU(
            session_, asker_, [this] { window_.saveFile(); }, [this] { showStress(); }, &window_);
    return *initialConditions_;
}

void SpanPage::showInitialConditions() {
    if (!app::currentSpan(session_)) return;
    TFormRU& ru = initialConditions();
    ru.showSkyOfCurrent();
    ru.exec();
}

void SpanPage::showStress() {
    if (const model::TySpan* s = app::currentSpan(session_)) si_->setText(fixedText("%6.2f", s->Si));
}

TFormSetPrep* SpanPage::obstaclesWindow() const { return obstacles_.data(); }

// Only one obstacle window at a time: a visible one is reloaded and brought to the front rather
// than a second being opened.
TFormSetPrep* SpanPage::showObstacles() {
    if (!app::currentSpan(session_)) return nullptr;
    // One window follows the current span; a second one on the same span would go stale.
    if (obstacles_ && obstacles_->isVisible()) {
        obstacles_->reload();
        obstacles_->raise();
        obstacles_->activateWindow();
        return obstacles_.data();
    }
    auto* w = new TFormSetPrep(
        session_, window_.events(), asker_, [this] { window_.saveFile(); }, &window_);
    w->move(window_.geometry().topLeft());
    // The window is not modal; its deletion and closing rebuild the obstacle selector, with "#"
    // marks after a deletion.
    connect(w, &TFormSetPrep::obstaclesDeleted, this, [this] { setUpObstacleSelector(true); });
    connect(w, &TFormSetPrep::closed, this, [this] { setUpObstacleSelector(); });
    // A calculation or an import replaces the line when it ends: the main window holds
    // every edit meanwhile, this window's too.
    w->setEnabled(!window_.busy_);
    w->show();
    obstacles_ = w;
    return w;
}

// Modal, and lives only while exec runs.
void SpanPage::showProfile() {
    if (!app::currentSpan(session_)) return;
    TFormZem w(session_, asker_, &window_);
    w.exec();
}

// Modal, centred on the main window.
void SpanPage::showMeasurementPoints() {
    if (!app::currentSpan(session_)) return;
    TFormSetZam w(session_, asker_, &window_);
    w.move(window_.geometry().center() - w.rect().center());
    w.exec();
}

// Returning true consumes the press, so the button does not handle it itself; the points dialog
// runs modally first, and the method is set to two points after it closes. Disabled buttons and
// other buttons fall through to the default handling.
bool SpanPage::eventFilter(QObject* watched, QEvent* e) {
    if (watched == twoZam_ && e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && twoZam_->isEnabled()) {
        // Pressing "По двум замерам" opens the points, also when it is selected already.
        showMeasurementPoints();
        setTwoPointMethod(true);
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

// False while the main window has no page container or shows another page.
bool SpanPage::shownPage() const { return window_.pages() && window_.pages()->currentWidget() == this; }

}  // namespace ui
