/*
 * Edits the terminal equipment of one line. There are two bus groups, filled from the conductor
 * catalogue, and four equipment groups, filled from the KO catalogue. Each group has a chooser and
 * a two-row grid for the line's two ends, and the buses also have wire counts; the cable insert
 * limits sit below. EndsModel reads the line from the session on each data call, and every change
 * goes through app::editTerminalEquipment for line_. Clicking a row selects an end, a chooser pick
 * writes that end, and a double click clears it. "Отменить изменения" and a refused close roll the
 * history back to backup_, which is taken at opening and moved by "Сохранить".
 */
#include "ui/ko_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "app/edits.h"
#include "catalogs/ko_catalog.h"
#include "model/format.h"
#include "model/numbers.h"
#include "ui/line_list_model.h"
#include "ui/widgets.h"

namespace ui {

using catalogs::KOGroup;

namespace {
// The bus grid has twelve columns and the equipment grids have five. headerData and data index
// these arrays directly by column.
const char* const kBusHeaders[12] = {"Наим. точки входа/выхода",
                                     "Тип",
                                     "S Al н,мм2",
                                     "S ст н,мм2",
                                     "S Al,мм2",
                                     "S ст,мм2",
                                     "d пр,см",
                                     "d ст,см",
                                     "r,Ом/км",
                                     "m Al,кг/км",
                                     "m ст,кг/км",
                                     "Разр.ус.,Н"};
const char* const kKOHeaders[5] = {"Наим. точки входа/выхода", "Тип", "Наименование", "I, А", "U, кВ"};
// These four arrays are indexed by the group number g: 0 and 1 are the bus groups, 2 to 5 are the
// equipment kinds.
const char* const kGroupCaption[6] = {"Ошиновка",      "Шина",        "Выключатель",
                                      "Разъединитель", "Заградитель", "Трансформатор тока"};
const char* const kGridName[6] = {"StringGridBus",          "StringGridBus2",      "StringGridSwitch",
                                  "StringGridDisconnector", "StringGridMinelayer", "StringGridTransformer"};
const char* const kChooserName[6] = {"ComboBoxBus",          "ComboBoxBus2",      "ComboBoxSwitch",
                                     "ComboBoxDisconnector", "ComboBoxMinelayer", "ComboBoxTransformer"};
const char* const kEditButton[6] = {"Редактировать Ошиновки",    "Редактировать Шины",
                                    "Редактировать выключатели", "Редактировать разъединители",
                                    "Редактировать заградители", "Редактировать трансформаторы"};
}  // namespace

QVariant EndsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole || o != Qt::Horizontal) return {};
    return QString::fromUtf8(catalogs::isBusGroup(group_) ? kBusHeaders[section] : kKOHeaders[section]);
}

QVariant EndsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Bus columns from 2 on, and equipment columns from 3 on, are numbers and are aligned as such.
    if (role == Qt::TextAlignmentRole) {
        const bool number = catalogs::isBusGroup(group_) ? index.column() >= 2 : index.column() >= 3;
        return number ? kNumberAlignment : int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Long equipment names may be cut in the grid; the tooltip shows them whole.
    if (role == Qt::ToolTipRole) role = Qt::DisplayRole;
    if (role != Qt::DisplayRole) return {};
    // The grid reads a copy of the line: slotOf and busOf hand out the fields of a line.
    model::TyLine l = app_.set.line(line_);
    l.Spans.clear();
    // Row 0 is end 1, which shows NameFrom; row 1 is end 2, which shows NameTo.
    const int end = index.row() + 1, c = index.column();
    if (c == 0) return qs(end == 1 ? l.NameFrom : l.NameTo);
    if (catalogs::isBusGroup(group_)) {
        const auto& cat = app_.cats.conductors;
        // matchBus returns 0 when the end's conductor is not found, and every cell after the name
        // then stays empty.
        const int j = catalogs::matchBus(cat, catalogs::busOf(l, group_, end));
        if (j == 0) return {};
        const auto& e = cat.Cat[j];
        // v and f are indexed by column; columns 0 and 1 are text and have no number. For example,
        // column 8 shows R20 with "%5.3f".
        const double v[12] = {0,   0,     e.SAlNom, e.SStNom, cat.CatSAl[j], cat.CatSSt[j],
                              e.D, e.DSt, e.R20,    e.MAl,    e.MSt,         cat.CatFrz[j]};
        static const char* const f[12] = {"",      "",      "%4.0f", "%3.0f", "%6.1f", "%5.1f",
                                          "%4.2f", "%4.2f", "%5.3f", "%4.0f", "%4.0f", "%6.0f"};
        if (c == 1) return qs(e.Mark);
        return qs(model::fmt(f[c], v[c]));
    }
    const model::TyKO& slot = catalogs::slotOf(l, group_, end);
    // A slot not found in the KO catalogue (k < 0) shows only the end name.
    const int k = catalogs::matchKO(app_.cats.KOCat, slot);
    if (k < 0) return {};
    switch (c) {
        case 1:
            return qs(slot.Mark);
        case 2:
            return qs(slot.FullName);
        case 3:
            return QString::number(slot.Inom);
        case 4:
            // Unom is shown divided by 1000 under "U, кВ", with up to 15 significant digits and no
            // trailing zeros: 110000 shows as "110".
            return QString::number(double(slot.Unom) / 1000, 'g', 15);
        default:
            return {};
    }
}

TFormSetKO::TFormSetKO(app::Session& app, Asker& asker, int line, std::function<void(int, int)> openCatalogue,
                       QWidget* parent)
    : QDialog(parent), app_(app), asker_(asker), line_(line), openCatalogue_(std::move(openCatalogue)) {
    setObjectName("TFormSetKO");
    setWindowTitle(QStringLiteral("Концевое оборудование: ") + qs(this->line().NameFrom) + " - " +
                   qs(this->line().NameTo));
    makeDialog(this);
    // "Сохранить" and "Отменить изменения" are points in the history: the line as it was
    // when the window opened or was last saved here.
    backup_ = app_.history().mark();

    // Buses over the whole width (their twelve columns), the four kinds of equipment two by
    // two: everything fits a 1280 × 800 screen without scrolling.
    auto* lay = new QVBoxLayout(this);
    lay->setSpacing(4);
    auto* groups = new QGridLayout;
    groups->setVerticalSpacing(4);
    static const char* const wireCaption[4] = {
        "количество проводов в первой ошиновке", "количество проводов во второй ошиновке",
        "количество проводов в первой шине", "количество проводов во второй шине"};
    // Groups 0 and 1 get a ConductorChooser; the other groups get a plain combo.
    for (int g = 0; g < kGroups; ++g) {
        auto* box = new QGroupBox(QString::fromUtf8(kGroupCaption[g]));
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(6, 4, 6, 4);
        bl->setSpacing(3);
        auto* top = new QHBoxLayout;
        if (g < 2)
            choosers_[g] = new ConductorChooser;
        else {
            choosers_[g] = new QComboBox;
            choosers_[g]->setMaxVisibleItems(ConductorChooser::kMaxVisible);
            choosers_[g]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        }
        choosers_[g]->setObjectName(kChooserName[g]);
        choosers_[g]->setMinimumWidth(260);
        connect(choosers_[g], &QComboBox::activated, this, [this, g](int i) { choose(KOGroup(g), i); });
        top->addWidget(choosers_[g], 1);
        auto* edit = new QPushButton(icon("catalogue"), QString::fromUtf8(kEditButton[g]));
        connect(edit, &QPushButton::clicked, this, [this, g] {
            if (!openCatalogue_) return;
            // koTypeOf is negative for the bus groups, which opens the catalogue with 0; equipment
            // opens it with 2 and its kind. Afterwards the choosers and grids are rebuilt from the
            // catalogues.
            const int kind = catalogs::koTypeOf(KOGroup(g));
            openCatalogue_(kind < 0 ? 0 : 2, kind);
            fillChoosers();
            refreshAll();
        });
        top->addWidget(edit);
        if (g < 2) {
            for (int end = 1; end <= 2; ++end) {
                // Group 0 gets counts 0 and 1 and group 1 gets counts 2 and 3; setWireCount
                // receives 1 to 4.
                const int idx = g * 2 + end - 1;
                wires_[idx] = new QSpinBox;
                wires_[idx]->setObjectName(QString("SpinEditCountWireInBus%1").arg(idx + 1));
                wires_[idx]->setRange(0, 20);
                wires_[idx]->setToolTip(QString::fromUtf8(wireCaption[idx]));
                connect(wires_[idx], &QSpinBox::valueChanged, this, [this, idx](int v) { setWireCount(idx + 1, v); });
                top->addSpacing(12);
                auto* label = new QLabel(QString::fromUtf8(wireCaption[idx]));
                label->setBuddy(wires_[idx]);
                top->addWidget(label);
                top->addWidget(wires_[idx]);
            }
        }
        bl->addLayout(top);
        models_[g] = new EndsModel(app_, line_, KOGroup(g), this);
        grids_[g] = new QTableView;
        grids_[g]->setObjectName(kGridName[g]);
        grids_[g]->setModel(models_[g]);
        grids_[g]->verticalHeader()->hide();
        grids_[g]->setSelectionBehavior(QAbstractItemView::SelectRows);
        grids_[g]->setSelectionMode(QAbstractItemView::SingleSelection);
        grids_[g]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grids_[g]->setWordWrap(false);
        grids_[g]->setTextElideMode(Qt::ElideRight);
        grids_[g]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The type (buses) or the name (equipment) takes what the other columns leave.
        grids_[g]->horizontalHeader()->setSectionResizeMode(g < 2 ? 1 : 2, QHeaderView::Stretch);
        keepColumnsFitted(grids_[g]);
        // Exactly the header and the two ends.
        grids_[g]->setFixedHeight(grids_[g]->horizontalHeader()->sizeHint().height() +
                                  2 * grids_[g]->verticalHeader()->defaultSectionSize() + 2 * grids_[g]->frameWidth());
        connect(grids_[g], &QTableView::clicked, this,
                [this, g](const QModelIndex& i) { selectEnd(KOGroup(g), i.row() + 1); });
        connect(grids_[g], &QTableView::doubleClicked, this,
                [this, g](const QModelIndex& i) { clearEnd(KOGroup(g), i.row() + 1); });
        bl->addWidget(grids_[g]);
        // The buses take rows 0 and 1 across both columns. Groups 2 to 5 land at (2,0), (2,1),
        // (3,0) and (3,1).
        if (g < 2)
            groups->addWidget(box, g, 0, 1, 2);
        else
            groups->addWidget(box, 2 + (g - 2) / 2, (g - 2) % 2);
    }
    lay->addLayout(groups);
    auto* bottom = new QHBoxLayout;
    auto* cableBox = new QGroupBox(QStringLiteral("Кабельная вставка"));
    auto* cl = new QHBoxLayout(cableBox);
    cl->setContentsMargins(6, 4, 6, 4);
    for (int i = 0; i < 2; ++i) {
        cable_[i] = new QLineEdit;
        cable_[i]->setObjectName(i == 0 ? "Edit1" : "Edit2");
        cable_[i]->setAlignment(Qt::AlignRight);
        cable_[i]->setMaximumWidth(90);
        // textEdited does not fire on setText, so refreshAll filling these boxes writes nothing
        // back.
        connect(cable_[i], &QLineEdit::textEdited, this, [this, i](const QString& t) { setCable(i == 0, t); });
        auto* label = new QLabel(i == 0 ? QStringLiteral("ДДТН кабеля") : QStringLiteral("АДТН кабеля"));
        label->setBuddy(cable_[i]);
        cl->addWidget(label);
        cl->addWidget(cable_[i]);
    }
    auto* reset = new QPushButton(icon("edit-clear"), QStringLiteral("Сброить"));
    connect(reset, &QPushButton::clicked, this, [this] { resetCable(); });
    cl->addWidget(reset);
    bottom->addWidget(cableBox);
    bottom->addStretch();
    auto* undoB = new QPushButton(icon("edit-undo"), QStringLiteral("Отменить изменения"));
    auto* saveB = new QPushButton(icon("document-save"), QStringLiteral("Сохранить"));
    auto* clearB = new QPushButton(icon("edit-clear"), QStringLiteral("Очистить всё КО"));
    auto* closeB = new QPushButton(icon("dialog-close"), QStringLiteral("Закрыть"));
    closeB->setObjectName("ButtonClose");
    connect(undoB, &QPushButton::clicked, this, [this] { undo(); });
    connect(saveB, &QPushButton::clicked, this, [this] { save(); });
    connect(clearB, &QPushButton::clicked, this, [this] { clearAll(); });
    connect(closeB, &QPushButton::clicked, this, &QDialog::reject);
    for (auto* b : {undoB, saveB, clearB, closeB}) bottom->addWidget(b, 0, Qt::AlignBottom);
    lay->addLayout(bottom);
    fillChoosers();
    refreshAll();
    // The width is at least 1200; the height comes from the layout.
    resize(sizeHint().expandedTo(QSize(1200, 0)));
}

// koView_ is a copy sorted by Inom, ascending. items_ maps each chooser row to a conductor index
// 1..CatCount for buses, or to a koView_ index for equipment.
void TFormSetKO::fillChoosers() {
    // The equipment lists are offered by rated current; the catalogue keeps its own order.
    koView_ = app_.cats.KOCat;
    catalogs::SortKO(koView_, catalogs::KOSortKey::Inom, true);
    filling_ = true;
    for (int g = 0; g < kGroups; ++g) {
        choosers_[g]->clear();
        items_[g].clear();
        if (g < 2) {
            static_cast<ConductorChooser*>(choosers_[g])->fill(app_.cats.conductors);
            for (int j = 1; j <= app_.cats.conductors.CatCount; ++j) items_[g].push_back(j);
        } else {
            for (int k : catalogs::entriesOfKind(koView_, catalogs::koTypeOf(KOGroup(g)))) {
                choosers_[g]->addItem(qs(catalogs::koChooserText(koView_[std::size_t(k)])));
                items_[g].push_back(k);
            }
        }
    }
    filling_ = false;
}

// Reselecting selectedEnd_ makes each chooser follow its grid's row. filling_ keeps the spin
// boxes' valueChanged from editing the line.
void TFormSetKO::refreshAll() {
    filling_ = true;
    for (int g = 0; g < kGroups; ++g) {
        models_[g]->refresh();
        selectEnd(KOGroup(g), selectedEnd_[g]);
    }
    const model::TyLine& l = line();
    const std::int32_t counts[4] = {l.CountWireInBus1, l.CountWireInBus2, l.CountWireInBus3, l.CountWireInBus4};
    for (int i = 0; i < 4; ++i) wires_[i]->setValue(counts[i]);
    cable_[0]->setText(generalFloat(l.CableDDTN));
    cable_[1]->setText(generalFloat(l.CableADTN));
    filling_ = false;
}

// When nothing matches, item stays -1 and the chooser shows no entry. Equipment is matched by
// chooser text, so the first row with equal text wins.
void TFormSetKO::selectEnd(KOGroup g, int end) {
    const int gi = int(g);
    selectedEnd_[gi] = end;
    grids_[gi]->selectRow(end - 1);
    // The chooser shows what the selected end holds.
    model::TyLine l = line();
    l.Spans.clear();
    int item = -1;
    if (catalogs::isBusGroup(g)) {
        const int j = catalogs::matchBus(app_.cats.conductors, catalogs::busOf(l, g, end));
        for (std::size_t i = 0; i < items_[gi].size(); ++i)
            if (items_[gi][i] == j) item = int(i);
    } else {
        const QString text = qs(catalogs::koChooserText(catalogs::slotOf(l, g, end)));
        item = choosers_[gi]->findText(text);
    }
    choosers_[gi]->setCurrentIndex(item);
}

void TFormSetKO::edit(const std::function<void(model::TyLine&)>& change) {
    app::editTerminalEquipment(app_, line_, change);
}

// An out-of-range item, such as -1, is ignored. A conductor is copied by value from Cat. Equipment
// is looked up in koView_ as the first entry of this group's kind whose chooser text equals the
// picked row.
void TFormSetKO::choose(KOGroup g, int item) {
    const int gi = int(g);
    if (item < 0 || item >= int(items_[gi].size())) return;
    modified_ = true;
    const int end = selectedEnd_[gi];
    if (catalogs::isBusGroup(g)) {
        const model::TyConductor entry = app_.cats.conductors.Cat[items_[gi][std::size_t(item)]];
        edit([&](model::TyLine& l) { catalogs::busOf(l, g, end) = entry; });
    } else {
        // The first entry with the chosen text, as the list shows it.
        const std::string text = us(choosers_[gi]->itemText(item));
        for (const auto& k : koView_)
            if (k.KOType == catalogs::koTypeOf(g) && catalogs::koChooserText(k) == text) {
                edit([&](model::TyLine& l) { catalogs::slotOf(l, g, end) = k; });
                break;
            }
    }
    models_[gi]->refresh();
    grids_[gi]->selectRow(end - 1);
}

// After confirmation, the end is reset to a default-constructed conductor or slot.
void TFormSetKO::clearEnd(KOGroup g, int end) {
    if (ask(asker_, QStringLiteral("Вы действительно хотите удалить выбранный элемент?"), Box::Custom,
            Buttons::YesCancel) == Answer::Cancel)
        return;
    edit([&](model::TyLine& l) {
        if (catalogs::isBusGroup(g))
            catalogs::busOf(l, g, end) = model::TyConductor{};
        else
            catalogs::slotOf(l, g, end) = model::TyKO{};
    });
    modified_ = true;
    models_[int(g)]->refresh();
}

// This only moves the rollback point. A later undo or a refused close returns the line to this
// state, not to the opening state.
void TFormSetKO::save() {
    backup_ = app_.history().mark();
    modified_ = false;
}

// The rollback replaces the line in the session, so every grid, chooser and field is refilled.
void TFormSetKO::undo() {
    if (ask(asker_, QStringLiteral("Вы действительно хотите отменить изменения?"), Box::Confirmation,
            Buttons::YesCancel) == Answer::Cancel)
        return;
    modified_ = false;
    app_.rollBackTo(backup_);
    refreshAll();
}

// After confirmation, clearAllKO runs on the line through the same command path as the other
// edits.
void TFormSetKO::clearAll() {
    if (ask(asker_, QStringLiteral("Вы действительно хотите очистить КО?"), Box::Confirmation, Buttons::YesCancel) ==
        Answer::Cancel)
        return;
    edit([](model::TyLine& l) { catalogs::clearAllKO(l); });
    refreshAll();
    modified_ = true;
}

// setText does not emit textEdited, so setCable is called directly for both values.
void TFormSetKO::resetCable() {
    if (ask(asker_, QStringLiteral("Вы действительно хотите сбросить ДДТН/АДТН кабеля?"), Box::Confirmation,
            Buttons::YesCancel) == Answer::Cancel)
        return;
    for (int i = 0; i < 2; ++i) {
        cable_[i]->setText("0");
        setCable(i == 0, "0");
    }
}

// longTerm selects CableDDTN; otherwise the value goes to CableADTN.
void TFormSetKO::setCable(bool longTerm, const QString& text) {
    auto p = model::StrToFloatChecked(us(text));
    if (!p.ok()) {
        // A refused value leaves the stored one as it was.
        tell(asker_, qs(model::parseErrorMessage(p.errorPos)), Box::Error);
        return;
    }
    edit([&](model::TyLine& l) { (longTerm ? l.CableDDTN : l.CableADTN) = p.value; });
}

// Changes made by refreshAll are skipped; bus 1 to 4 picks CountWireInBus1 to CountWireInBus4.
void TFormSetKO::setWireCount(int bus, int value) {
    if (filling_) return;
    edit([&](model::TyLine& l) {
        std::int32_t* counts[4] = {&l.CountWireInBus1, &l.CountWireInBus2, &l.CountWireInBus3, &l.CountWireInBus4};
        *counts[bus - 1] = value;
    });
}

// Every close, including "Закрыть", passes through here. With unsaved changes, Cancel rolls back
// to backup_ while OK keeps them; the dialog closes either way.
void TFormSetKO::done(int r) {
    if (modified_ &&
        ask(asker_, QStringLiteral("Подтверждение сохранения"), Box::Confirmation, Buttons::OkCancel) == Answer::Cancel)
        app_.rollBackTo(backup_);
    QDialog::done(r);
}

}  // namespace ui
