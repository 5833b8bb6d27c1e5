/*
 * Builds the catalogue dialog: three tabs whose grids are models over the session's catalogues,
 * with buttons that send every change through an editor callback into app-level commands. Each
 * edit runs inside an Applying guard, so the change notification it raises does not trigger
 * refreshGrids, while changes from elsewhere, such as an undo in the main window, redraw the grids
 * at once. The conductor grid can instead show an imported catalogue held in imported_ until it is
 * saved or dropped. done() asks about that import and about unsaved catalogue edits before the
 * dialog may close.
 */
#include "ui/catalog_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/catalogue_commands.h"
#include "catalogs/ko_catalog.h"
#include "ui/catalog_models.h"
#include "ui/session_events.h"
#include "ui/widgets.h"

namespace ui {

namespace {
// Creates a push button with an object name and, only when iconName is given, an icon from the
// icon helper.
QPushButton* button(QWidget* parent, const char* name, const QString& text, const char* iconName = nullptr) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (iconName) b->setIcon(icon(iconName));
    return b;
}
// Creates a table view over the model with the row header hidden. Editing starts on double-click,
// the edit key or any typed key, though each model's flags decide whether a cell accepts it. The
// view has no parent until a layout or tab takes it.
QTableView* grid(const char* name, QAbstractItemModel* m, std::vector<int> minWidths = {}) {
    auto* g = new QTableView;
    g->setObjectName(name);
    g->setModel(m);
    g->verticalHeader()->hide();
    g->setWordWrap(false);
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
    keepColumnsFitted(g, std::move(minWidths));
    return g;
}
}  // namespace

// Builds the three pages first, since each page creates the models stored in members that
// refreshGrids and refill use.
TFormCat::TFormCat(app::Session& app, SessionEvents& events, Asker& asker, QWidget* parent)
    : QDialog(parent), app_(app), asker_(asker) {
    setObjectName("TFormCat");
    setWindowTitle(QStringLiteral("Каталог"));
    makeDialog(this);
    resize(980, 600);
    auto* lay = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->addTab(buildConductorPage(), QStringLiteral("Провода/ошиновка"));
    pages_->addTab(buildClearancePage(), QStringLiteral("Допустимые габариты"));
    pages_->addTab(buildKOPage(), QStringLiteral("Концевое оборудование"));
    lay->addWidget(pages_);
    // Closing goes through accept and so through done(), which may keep the dialog open.
    auto* close = button(this, "BitBtnClose", QStringLiteral("Закрыть"), "dialog-close");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(close, 0, Qt::AlignRight);
    // An undo in the main window, or a reload, shows here at once.
    connect(&events, &SessionEvents::changed, this, [this](const app::Change& c) {
        // applying_ is non-zero only while an edit from this dialog runs; that caller redraws its
        // own grid, so only outside changes refresh here.
        if (c.has(app::Change::Catalogues) && !applying_) refreshGrids();
    });
}

// Returns a fresh callback each time; it reads importPending_ when called, not when made, so the
// same editor follows the grid between the import and the session catalogue.
CatalogueEditor<catalogs::ConductorCatalog> TFormCat::catalogueEditor() {
    return [this](const std::string& what, const std::function<void(catalogs::ConductorCatalog&)>& change) {
        Applying a(applying_);
        if (importPending_) {
            // The import lives in the grid only until it is saved.
            catalogs::ConductorCatalog next = imported_;
            change(next);
            imported_ = std::move(next);
        } else {
            // Otherwise the edit becomes a command on the session's conductor catalogue, named by
            // what.
            app::editConductorCatalogue(app_, what, change);
        }
    };
}

void TFormCat::refreshGrids() {
    // What the grids show changed elsewhere (an undo): shown anew, the editing state kept.
    conductors_->reset();
    for (auto* c : clearance_) c->reset();
    // The temperature table's entry is kept across the list reset; if an undo shrank the equipment
    // catalogue, e.g. entry 7 of a catalogue now holding 7 entries, it falls back to -1 and shows
    // no entry.
    const int entry = koTemp_->entry();
    koList_->reset();
    koTemp_->setEntry(entry < int(app_.cats.KOCat.size()) ? entry : -1);
    // Both radio buttons follow the edition in force; an edition other than 6 or 7 leaves both
    // unchecked.
    pue6_->setChecked(app_.cats.RulesEdition == 6);
    pue7_->setChecked(app_.cats.RulesEdition == 7);
}

QWidget* TFormCat::buildConductorPage() {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    // The model starts over the session's conductor catalogue; importConductors and dropImport
    // later swap what it shows.
    conductors_ = new ConductorModel(app_.cats.conductors, catalogueEditor(), this);
    // Cell text the model refuses is reported through parseError as an error box.
    connect(conductors_, &ConductorModel::parseError, this, [this](const QString& m) { tell(asker_, m, Box::Error); });
    conductorGrid_ = grid("StringGridCat", conductors_);
    conductorGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    conductorGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    lay->addWidget(conductorGrid_);
    importNote_ =
        new QLabel(QStringLiteral("Таблица показывает импортированный каталог; он станет каталогом проводов "
                                  "после нажатия «Сохранить»."));
    importNote_->setObjectName("LabelImportPending");
    importNote_->setWordWrap(true);
    importNote_->setStyleSheet(QStringLiteral("QLabel { background: #fff8e1; padding: 4px; }"));
    importNote_->hide();
    lay->addWidget(importNote_);
    auto* row = new QHBoxLayout;
    auto* add = button(page, "ButtonAdd", QStringLiteral("Добавить"), "list-add");
    auto* del = button(page, "ButtonDelete", QStringLiteral("Удалить"), "list-remove");
    auto* edit = button(page, "ButtonEdit", QStringLiteral("Изменить"), "document-edit");
    auto* save = button(page, "ButtonSave", QStringLiteral("Сохранить"), "document-save");
    auto* imp = button(page, "ButtonImport", QStringLiteral("Импорт из glld.txt"), "text-import");
    auto* exp = button(page, "ButtonExport", QStringLiteral("Экспорт в glld.txt"), "text-export");
    connect(add, &QPushButton::clicked, this, [this] { addConductor(); });
    // Deletes the grid's current row; with no current row the index is -1 and deleteConductor
    // returns at once.
    connect(del, &QPushButton::clicked, this, [this] { deleteConductor(conductorGrid_->currentIndex().row()); });
    connect(edit, &QPushButton::clicked, this, [this] { editConductors(); });
    connect(save, &QPushButton::clicked, this, [this] { saveConductors(); });
    connect(imp, &QPushButton::clicked, this, [this] { importConductors(); });
    connect(exp, &QPushButton::clicked, this, [this] { exportConductors(); });
    for (auto* b : {add, del, edit, save, imp, exp}) row->addWidget(b);
    auto* sortBox = new QGroupBox(QStringLiteral("Сортировать по Типу"));
    auto* sl = new QHBoxLayout(sortBox);
    auto* up = button(sortBox, "SpeedButtonSortUp", QString(), "sort-ascending");
    auto* down = button(sortBox, "SpeedButtonSortDown", QString(), "sort-descending");
    up->setToolTip(QStringLiteral("По возрастанию"));
    down->setToolTip(QStringLiteral("По убыванию"));
    connect(up, &QPushButton::clicked, this, [this] { sortConductors(true); });
    connect(down, &QPushButton::clicked, this, [this] { sortConductors(false); });
    sl->addWidget(up);
    sl->addWidget(down);
    row->addWidget(sortBox);
    lay->addLayout(row);
    return page;
}

QWidget* TFormCat::buildClearancePage() {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    auto* tabs = new QTabWidget(page);
    // Object names and captions pair with kinds by position, so the grid named StringGrid3 holds
    // the Lines table and StringGrid2 the Objects table.
    const char* names[3] = {"StringGrid1", "StringGrid3", "StringGrid2"};
    const QString captions[3] = {QStringLiteral("До земли"), QStringLiteral("До пересекаемой ВЛ"),
                                 QStringLiteral("До препятствий")};
    const ClearanceModel::Kind kinds[3] = {ClearanceModel::Kind::Ground, ClearanceModel::Kind::Lines,
                                           ClearanceModel::Kind::Objects};
    for (int i = 0; i < 3; ++i) {
        // All three models read the session's clearance tables, and their editor runs each change
        // as a named clearance command under the Applying guard.
        clearance_[i] = new ClearanceModel(
            app_.cats.clearances,
            [this](const std::string& what, const std::function<void(catalogs::ClearanceTables&)>& change) {
                Applying a(applying_);
                app::editClearanceTables(app_, what, change);
            },
            kinds[i], this);
        connect(clearance_[i], &ClearanceModel::parseError, this,
                [this](const QString& m) { tell(asker_, m, Box::Error); });
        auto* g = grid(names[i], clearance_[i], {260});
        tabs->addTab(g, captions[i]);
    }
    lay->addWidget(tabs);
    auto* row = new QHBoxLayout;
    showAll_ = new QCheckBox(QStringLiteral("Показывать габариты ниже 110 кВ"));
    showAll_->setObjectName("CheckBoxShowAll");
    connect(showAll_, &QCheckBox::toggled, this, [this](bool on) { setShowAllVoltages(on); });
    auto* edit = button(page, "ButtonEditGab", QStringLiteral("Изменить"), "document-edit");
    auto* save = button(page, "ButtonSaveGab", QStringLiteral("Сохранить"), "document-save");
    connect(edit, &QPushButton::clicked, this, [this] { editClearances(); });
    // Saving the clearances goes through saveConductors, the same path done() takes when either
    // the conductor or the clearance document is modified.
    connect(save, &QPushButton::clicked, this, [this] { saveConductors(); });
    pue6_ = new QRadioButton(QStringLiteral("ПУЭ 6"));
    pue6_->setObjectName("RadioButtonCatPUE6");
    pue7_ = new QRadioButton(QStringLiteral("ПУЭ 7"));
    pue7_->setObjectName("RadioButtonCatPUE7");
    // clicked fires only on user clicks, not on the setChecked calls in refill and refreshGrids,
    // so syncing the buttons never switches the edition.
    connect(pue6_, &QRadioButton::clicked, this, [this] { switchEdition(6); });
    connect(pue7_, &QRadioButton::clicked, this, [this] { switchEdition(7); });
    row->addWidget(showAll_);
    row->addStretch();
    row->addWidget(pue6_);
    row->addWidget(pue7_);
    row->addWidget(edit);
    row->addWidget(save);
    lay->addLayout(row);
    return page;
}

QWidget* TFormCat::buildKOPage() {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Выбрать тип концевого оборудования")));
    koKind_ = new QComboBox;
    koKind_->setObjectName("ComboBoxKOType");
    // The combo box index is the kind passed to setKind, so item order follows kKOTypeText.
    for (const char* t : model::kKOTypeText) koKind_->addItem(QString::fromUtf8(t));
    // activated fires only on a user choice, so setKind's own setCurrentIndex does not loop back
    // here.
    connect(koKind_, &QComboBox::activated, this, [this](int i) { setKind(i); });
    top->addWidget(koKind_);
    top->addStretch();
    lay->addLayout(top);
    // One editor serves both the list and the temperature table, so edits in either grid become
    // named equipment-catalogue commands.
    const CatalogueEditor<std::vector<model::TyKO>> koEditor =
        [this](const std::string& what, const std::function<void(std::vector<model::TyKO>&)>& change) {
            Applying a(applying_);
            app::editEquipmentCatalogue(app_, what, change);
        };
    koList_ = new KOListModel(app_.cats.KOCat, koEditor, this);
    connect(koList_, &KOListModel::parseError, this, [this](const QString& m) { tell(asker_, m, Box::Error); });
    koGrid_ = grid("StringGridKO", koList_, {0, 360});
    koGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    koGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Moving the current row in the list shows that entry's temperatures in the table below.
    connect(koGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { selectKO(i.row()); });
    lay->addWidget(koGrid_, 3);
    koTemp_ = new KOTempModel(app_.cats.KOCat, koEditor, this);
    auto* temp = grid("StringGridKOTemp", koTemp_);
    temp->horizontalHeader()->hide();
    lay->addWidget(temp, 1);
    lay->addWidget(
        new QLabel(QStringLiteral("Введите значение в ячейку - 20 град/ДДТН и нажмите кнопку <Копировать> ")));
    auto* row = new QHBoxLayout;
    auto* add = button(page, "ButtonAddKO", QStringLiteral("Добавить"), "list-add");
    auto* del = button(page, "ButtonDeleteKO", QStringLiteral("Удалить"), "list-remove");
    auto* edit = button(page, "ButtonEditKO", QStringLiteral("Изменить"), "document-edit");
    auto* save = button(page, "ButtonSaveKO", QStringLiteral("Сохранить"), "document-save");
    auto* copy = button(page, "ButtonCopyKO", QStringLiteral("Копировать"), "edit-copy");
    connect(add, &QPushButton::clicked, this, [this] { addKO(); });
    connect(edit, &QPushButton::clicked, this, [this] { editKO(); });
    connect(del, &QPushButton::clicked, this, [this] { deleteKO(koGrid_->currentIndex().row()); });
    connect(save, &QPushButton::clicked, this, [this] { saveKO(); });
    connect(copy, &QPushButton::clicked, this, [this] { copyKO(); });
    for (auto* b : {add, del, edit, save, copy}) row->addWidget(b);
    auto* byU = new QGroupBox(QStringLiteral("Сортировать по U"));
    auto* ul = new QHBoxLayout(byU);
    auto* byI = new QGroupBox(QStringLiteral("Сортировать по I"));
    auto* il = new QHBoxLayout(byI);
    // Each Up button carries the descending icon and tooltip and sorts descending; the Down
    // buttons sort ascending, as the sortKO calls below show.
    auto* uUp = button(byU, "SpeedButtonSortUpUKO", QString(), "sort-descending");
    auto* uDown = button(byU, "SpeedButtonSortDownUKO", QString(), "sort-ascending");
    auto* iUp = button(byI, "SpeedButtonSortUpAKO", QString(), "sort-descending");
    auto* iDown = button(byI, "SpeedButtonSortDownAKO", QString(), "sort-ascending");
    for (auto* b : {uUp, iUp}) b->setToolTip(QStringLiteral("По убыванию"));
    for (auto* b : {uDown, iDown}) b->setToolTip(QStringLiteral("По возрастанию"));
    connect(uUp, &QPushButton::clicked, this, [this] { sortKO(true, true); });
    connect(uDown, &QPushButton::clicked, this, [this] { sortKO(true, false); });
    connect(iUp, &QPushButton::clicked, this, [this] { sortKO(false, true); });
    connect(iDown, &QPushButton::clicked, this, [this] { sortKO(false, false); });
    ul->addWidget(uUp);
    ul->addWidget(uDown);
    il->addWidget(iUp);
    il->addWidget(iDown);
    row->addWidget(byU);
    row->addWidget(byI);
    lay->addLayout(row);
    return page;
}

void TFormCat::showEvent(QShowEvent* e) {
    // Centres the dialog over its parent: a parent 1200 wide at x 100 and a dialog 980 wide give x
    // 100 + 110 = 210.
    if (auto* p = parentWidget()) {
        const QRect g = p->geometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
    // The grids are refilled before each showing, so state left from an earlier opening is redrawn
    // from the catalogues.
    refill();
    QDialog::showEvent(e);
}

void TFormCat::done(int r) {
    // An unsaved import is settled first: Yes stays open if the save fails, No swaps the grid back
    // to the session catalogue, and Cancel or any other answer keeps the dialog open.
    if (importPending_) {
        // The import exists only in the grid: closing must not drop it unasked.
        switch (ask(asker_, QStringLiteral("Импортированный каталог проводов не сохранён. Сохранить его?"),
                    Box::Confirmation, Buttons::YesNoCancel)) {
            case Answer::Yes:
                if (!saveConductors()) return;
                break;
            case Answer::No:
                dropImport();
                break;
            default:
                return;
        }
    }
    // Conductors and clearances form one group because both are saved here through saveConductors;
    // equipment is saved apart by saveKO.
    const bool conductors =
        app_.catalogueModified(app::Document::Conductors) || app_.catalogueModified(app::Document::Clearances);
    const bool equipment = app_.catalogueModified(app::Document::Equipment);
    if (conductors || equipment) {
        // Rows edited here and not saved: kept only when the user says so.
        switch (ask(asker_, QStringLiteral("Изменения каталога не сохранены. Сохранить их?"), Box::Confirmation,
                    Buttons::YesNoCancel)) {
            case Answer::Yes:
                // A failed save keeps the dialog open, and the equipment save is not tried once
                // the conductor save has failed.
                if (conductors && !saveConductors()) return;
                if (equipment && !saveKO()) return;
                break;
            case Answer::No:
                // No reverts all three documents, including any that were not modified.
                for (auto d : {app::Document::Conductors, app::Document::Clearances, app::Document::Equipment})
                    app_.revertCatalogue(d);
                break;
            default:
                return;
        }
    }
    QDialog::done(r);
}

// The note is hidden and the model again shows the session catalogue with a new editor, so later
// edits reach the session.
void TFormCat::dropImport() {
    importPending_ = false;
    importNote_->hide();
    conductors_->show(app_.cats.conductors, catalogueEditor());
}

void TFormCat::refill() {
    // A pending import stays what the grid shows until it is saved or dropped.
    conductors_->setEditable(importPending_);
    conductors_->reset();
    for (auto* c : clearance_) {
        c->setEditable(false);
        c->reset();
    }
    pue6_->setChecked(app_.cats.RulesEdition == 6);
    pue7_->setChecked(app_.cats.RulesEdition == 7);
    // Calling setKind with the list's own kind reloads the equipment rows and selects the first
    // one.
    setKind(koList_->kind());
}

void TFormCat::addConductor() {
    const catalogs::ConductorCatalog& shown = conductors_->shown();
    // The row is worked out before the edit from the count the grid shows: with 10 entries the new
    // one is entry 11, selected below as grid row 10; at kMaxCat the count stays and the last row
    // is selected.
    const int row = std::min(shown.CatCount + 1, catalogs::kMaxCat);
    catalogueEditor()("добавление записи", [](catalogs::ConductorCatalog& c) {
        if (c.CatCount < catalogs::kMaxCat) {
            // Entries are numbered from 1, so after the increment the new entry sits at index
            // CatCount and its fields are cleared.
            ++c.CatCount;
            c.Cat[c.CatCount] = model::TyConductor{};  // a new entry starts empty
            c.CatFrz[c.CatCount] = c.CatSAl[c.CatCount] = c.CatSSt[c.CatCount] = 0;
        }
        c.Cat[c.CatCount].AlfaR = catalogs::kAddedAlfaR;
    });
    conductors_->reset();
    conductors_->setEditable(true);
    // The new row is selected with editing already unlocked, so it can be typed into at once.
    conductorGrid_->selectRow(row - 1);
    conductorGrid_->setCurrentIndex(conductors_->index(row - 1, 0));
}

void TFormCat::deleteConductor(int row) {
    // row is a zero-based grid row; anything outside 0…CatCount−1, such as -1 with no current row,
    // is ignored.
    if (row < 0 || row >= conductors_->shown().CatCount) return;
    if (ask(asker_, QStringLiteral("Удалить выбранную запись?"), Box::Confirmation, Buttons::YesNo,
            QStringLiteral("Удаление")) != Answer::Yes)
        return;
    catalogueEditor()("удаление записи", [row](catalogs::ConductorCatalog& c) {
        // Grid row r holds entry r+1, so later entries shift down one place: with 5 entries and
        // row 1, entries 3, 4 and 5 move to 2, 3 and 4 and the count becomes 4.
        for (int j = row + 1; j < c.CatCount; ++j) {
            c.Cat[j] = c.Cat[j + 1];
            c.CatFrz[j] = c.CatFrz[j + 1];
            c.CatSAl[j] = c.CatSAl[j + 1];
            c.CatSSt[j] = c.CatSSt[j + 1];
        }
        --c.CatCount;
    });
    // The deletion is saved at once; with an import pending, that save also makes the import the
    // catalogue in force.
    saveConductors();
}

void TFormCat::editConductors() { conductors_->setEditable(true); }

bool TFormCat::saveConductors() {
    bool saved = false;
    {
        Applying a(applying_);
        // The import is passed only while pending; nullptr has the session's own catalogue saved.
        saved = app::saveConductorCatalogue(app_, asker_, importPending_ ? &imported_ : nullptr);
    }
    // A failed save changes nothing here and returns false, so done() and switchEdition can stop.
    if (!saved) return false;
    if (importPending_) dropImport();
    conductors_->setEditable(false);
    for (auto* c : clearance_) c->setEditable(false);
    conductors_->reset();
    return true;
}

// Exports what the grid shows, which is the pending import when there is one.
void TFormCat::exportConductors() { app::exportConductorExchange(app_, asker_, conductors_->shown()); }

void TFormCat::importConductors() {
    auto next = app::readConductorExchange(app_, asker_);
    // An empty result leaves the grid as it was.
    if (!next) return;
    imported_ = std::move(*next);
    importPending_ = true;
    // The grid switches to imported_ and opens for editing; edits made now reach imported_ only,
    // through catalogueEditor.
    conductors_->show(imported_, catalogueEditor());
    conductors_->setEditable(true);
    importNote_->show();
}

void TFormCat::sortConductors(bool ascending) {
    // The sort goes through the editor, so it sorts the import when one is pending.
    catalogueEditor()("сортировка", [ascending](catalogs::ConductorCatalog& c) { catalogs::SortByMark(c, ascending); });
    conductors_->reset();
}

void TFormCat::editClearances() {
    for (auto* c : clearance_) c->setEditable(true);
}

void TFormCat::switchEdition(int edition) {
    // Choosing the edition already in force does nothing.
    if (edition == app_.cats.RulesEdition) return;
    // The old edition's file keeps what the grids show; what cannot be saved is not dropped.
    if (!saveConductors()) {
        // The click has already moved the radio check, so it is set back to the edition still in
        // force.
        pue6_->setChecked(app_.cats.RulesEdition == 6);
        pue7_->setChecked(app_.cats.RulesEdition == 7);
        return;
    }
    {
        Applying a(applying_);
        // Every message returned by setRulesEdition is shown as an error, and the switch still
        // goes on to the refill.
        for (const auto& e : app_.setRulesEdition(edition)) tell(asker_, qs(e), Box::Error);
    }
    refill();
    // Raised only after a successful save and switch.
    emit editionChanged(edition);
}

void TFormCat::setShowAllVoltages(bool on) {
    // Each model resets with 1+8 columns when on and 1+5 when off.
    for (auto* c : clearance_) c->setShowAll(on);
}

void TFormCat::setKind(int kind) {
    // Keeps the combo box in step when setKind is called from code.
    koKind_->setCurrentIndex(kind);
    koList_->setKind(kind);
    // The first row becomes current only if the kind has entries; selectKO(0) runs either way, and
    // with no rows entryOf returns -1, so the temperature table shows no entry.
    if (koList_->rowCount() > 0) koGrid_->setCurrentIndex(koList_->index(0, 0));
    selectKO(0);
}

void TFormCat::selectKO(int row) { koTemp_->setEntry(koList_->entryOf(row)); }

void TFormCat::addKO() {
    model::TyKO k;
    // The new entry takes the kind on show so it appears in the current list, and is appended to
    // the end of the catalogue.
    k.KOType = static_cast<std::uint8_t>(koList_->kind());
    {
        Applying a(applying_);
        app::editEquipmentCatalogue(app_, "добавление записи", [&](std::vector<model::TyKO>& c) { c.push_back(k); });
    }
    koList_->setEditable(true);
    koList_->reset();
    // The new entry is taken as the list's last row, made current and selected.
    const int row = koList_->rowCount() - 1;
    koGrid_->setCurrentIndex(koList_->index(row, 0));
    koGrid_->selectRow(row);
    selectKO(row);
}

void TFormCat::editKO() { koList_->setEditable(true); }

void TFormCat::deleteKO(int row) {
    // The grid row is mapped to its catalogue index; -1, for no current row, ends here.
    const int entry = koList_->entryOf(row);
    if (entry < 0) return;
    // Only Cancel stops; any other answer deletes.
    if (ask(asker_, QStringLiteral("Вы действительно хотите удалить выбранный элемент"), Box::Confirmation,
            Buttons::YesCancel) == Answer::Cancel)
        return;
    {
        Applying a(applying_);
        app::editEquipmentCatalogue(app_, "удаление записи",
                                    [&](std::vector<model::TyKO>& c) { c.erase(c.begin() + entry); });
    }
    koList_->reset();
    // After the erase the list is rebuilt and the temperature table moves to the first row's
    // entry.
    selectKO(0);
}

bool TFormCat::saveKO() {
    bool saved = false;
    {
        Applying a(applying_);
        saved = app::saveEquipmentCatalogue(app_, asker_);
    }
    if (!saved) return false;
    koList_->setEditable(false);
    // On success the list is locked and rebuilt for the current kind; a failure returns false and
    // leaves editing open.
    setKind(koList_->kind());
    return true;
}

void TFormCat::copyKO() {
    const int entry = koTemp_->entry();
    // With no entry shown there is nothing to copy.
    if (entry < 0) return;
    {
        Applying a(applying_);
        app::editEquipmentCatalogue(app_, "копирование токов",
                                    [&](std::vector<model::TyKO>& c) { copyFirstCurrent(c[std::size_t(entry)]); });
    }
    // Setting the same entry again resets the model so the copied values show.
    koTemp_->setEntry(entry);
}

void TFormCat::sortKO(bool byVoltage, bool descending) {
    {
        Applying a(applying_);
        app::editEquipmentCatalogue(app_, "сортировка", [&](std::vector<model::TyKO>& c) {
            catalogs::SortKO(c, byVoltage ? catalogs::KOSortKey::Unom : catalogs::KOSortKey::Inom, !descending);
        });
    }
    // Sorting reorders catalogue indexes, so the list is rebuilt through setKind, which also
    // reselects the first row.
    setKind(koList_->kind());
}

}  // namespace ui
