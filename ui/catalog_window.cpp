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

#include "catalogs/conductor_grid.h"
#include "catalogs/ko_catalog.h"
#include "model/files.h"
#include "ui/catalog_models.h"
#include "ui/widgets.h"

namespace ui {

namespace {
QPushButton* button(QWidget* parent, const char* name, const QString& text, const char* iconName = nullptr) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (iconName) b->setIcon(icon(iconName));
    return b;
}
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

TFormCat::TFormCat(app::Session& app, Asker& asker, QWidget* parent) : QDialog(parent), app_(app), asker_(asker) {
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
    auto* close = button(this, "BitBtnClose", QStringLiteral("Закрыть"), "dialog-close");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(close, 0, Qt::AlignRight);
}

QWidget* TFormCat::buildConductorPage() {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    conductors_ = new ConductorModel(app_.cats.conductors, this);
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
    const char* names[3] = {"StringGrid1", "StringGrid3", "StringGrid2"};
    const QString captions[3] = {QStringLiteral("До земли"), QStringLiteral("До пересекаемой ВЛ"),
                                 QStringLiteral("До препятствий")};
    const ClearanceModel::Kind kinds[3] = {ClearanceModel::Kind::Ground, ClearanceModel::Kind::Lines,
                                           ClearanceModel::Kind::Objects};
    for (int i = 0; i < 3; ++i) {
        clearance_[i] = new ClearanceModel(app_.cats.clearances, kinds[i], this);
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
    connect(save, &QPushButton::clicked, this, [this] { saveConductors(); });
    pue6_ = new QRadioButton(QStringLiteral("ПУЭ 6"));
    pue6_->setObjectName("RadioButtonCatPUE6");
    pue7_ = new QRadioButton(QStringLiteral("ПУЭ 7"));
    pue7_->setObjectName("RadioButtonCatPUE7");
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
    for (const char* t : model::kKOTypeText) koKind_->addItem(QString::fromUtf8(t));
    connect(koKind_, &QComboBox::activated, this, [this](int i) { setKind(i); });
    top->addWidget(koKind_);
    top->addStretch();
    lay->addLayout(top);
    koList_ = new KOListModel(app_.cats.KOCat, this);
    connect(koList_, &KOListModel::parseError, this, [this](const QString& m) { tell(asker_, m, Box::Error); });
    koGrid_ = grid("StringGridKO", koList_, {0, 360});
    koGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    koGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(koGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { selectKO(i.row()); });
    lay->addWidget(koGrid_, 3);
    koTemp_ = new KOTempModel(app_.cats.KOCat, this);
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
    if (auto* p = parentWidget()) {
        const QRect g = p->geometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
    refill();
    QDialog::showEvent(e);
}

void TFormCat::done(int r) {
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
    emit conductorsChanged();
    QDialog::done(r);
}

void TFormCat::dropImport() {
    importPending_ = false;
    importNote_->hide();
    conductors_->show(app_.cats.conductors);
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
    setKind(koList_->kind());
}

void TFormCat::addConductor() {
    auto& c = shownConductors();
    if (c.CatCount < catalogs::kMaxCat) {
        ++c.CatCount;
        c.Cat[c.CatCount] = model::TyConductor{};  // a new entry starts empty
        c.CatFrz[c.CatCount] = c.CatSAl[c.CatCount] = c.CatSSt[c.CatCount] = 0;
    }
    c.Cat[c.CatCount].AlfaR = catalogs::kAddedAlfaR;
    conductors_->reset();
    conductors_->setEditable(true);
    conductorGrid_->selectRow(c.CatCount - 1);
    conductorGrid_->setCurrentIndex(conductors_->index(c.CatCount - 1, 0));
}

void TFormCat::deleteConductor(int row) {
    auto& c = shownConductors();
    if (row < 0 || row >= c.CatCount) return;
    if (ask(asker_, QStringLiteral("Удалить выбранную запись?"), Box::Confirmation, Buttons::YesNo,
            QStringLiteral("Удаление")) != Answer::Yes)
        return;
    for (int j = row + 1; j < c.CatCount; ++j) {
        c.Cat[j] = c.Cat[j + 1];
        c.CatFrz[j] = c.CatFrz[j + 1];
        c.CatSAl[j] = c.CatSAl[j + 1];
        c.CatSSt[j] = c.CatSSt[j + 1];
    }
    --c.CatCount;
    saveConductors();
}

void TFormCat::editConductors() { conductors_->setEditable(true); }

bool TFormCat::saveConductors() {
    const auto condPath = app_.dataFolder / app_.config.CatFile;
    const auto gabPath = app_.dataFolder / catalogs::clearanceFileName(app_.cats.RulesEdition);
    if (!mayWrite(app_, condPath, asker_) || !mayWrite(app_, gabPath, asker_)) return false;
    catalogs::ConductorCatalog next = shownConductors();
    const int nameless = catalogs::dropNameless(next);
    try {
        catalogs::SaveConductorCatalogue(condPath, next);
        catalogs::SaveClearanceCatalogue(gabPath, app_.cats.clearances);
    } catch (const std::exception& e) {
        tell(asker_, qs(e.what()), Box::Error);
        return false;
    }
    app_.cats.conductors = next;
    catalogs::useForNewSpans(app_.set, app_.cats);
    if (importPending_) dropImport();
    conductors_->setEditable(false);
    for (auto* c : clearance_) c->setEditable(false);
    conductors_->reset();
    if (nameless > 0)
        tell(asker_, QStringLiteral("Записи без типа провода не сохранены: %1.").arg(nameless), Box::Information);
    emit conductorsChanged();
    return true;
}

void TFormCat::exportConductors() {
    try {
        // Every value exactly as stored: importing the file back changes nothing.
        model::writeFileAtomically(app_.dataFolder / "glld_temp.txt",
                                   catalogs::exportGridText(catalogs::conductorExportGrid(shownConductors())));
    } catch (const std::exception& e) {
        tell(asker_, qs(e.what()), Box::Error);
    }
}

void TFormCat::importConductors() {
    catalogs::ConductorCatalog next = app_.cats.conductors;
    try {
        const auto path = app_.dataFolder / "glld_temp.txt";
        const auto g = catalogs::importGridText(model::readWholeFile(path), path.string());
        // Rows beyond the present entries are new entries (the grid does not carry AlfaR).
        for (int j = next.CatCount + 1; j <= std::min(catalogs::kMaxCat, int(g.size()) - 1); ++j) {
            next.Cat[j] = model::TyConductor{};
            next.Cat[j].AlfaR = catalogs::kAddedAlfaR;
            next.CatFrz[j] = next.CatSAl[j] = next.CatSSt[j] = 0;
        }
        catalogs::takeConductorGrid(next, g);
    } catch (const std::exception& e) {
        tell(asker_, qs(e.what()), Box::Error);
        return;
    }
    // Spans and buses follow the catalogue by mark and nominal sections: say which of them
    // the import would cut off before it is taken.
    const auto lost = catalogs::keysLostByChange(app_.cats.conductors, next, app_.set);
    if (!lost.empty()) {
        QString list;
        for (const auto& l : lost)
            list +=
                QStringLiteral("\n    %1 — пролетов: %2, ошиновок и шин: %3").arg(qs(l.text)).arg(l.spans).arg(l.buses);
        const QString text =
            QStringLiteral(
                "В импортируемом каталоге нет проводов (марка и номинальные сечения), которые используются "
                "в открытом файле линий:") +
            list + QStringLiteral("\n\nЭти пролеты и ошиновки перестанут обновляться из каталога. Принять импорт?");
        if (ask(asker_, text, Box::Warning, Buttons::YesNo) != Answer::Yes) return;
    }
    imported_ = next;
    importPending_ = true;
    conductors_->show(imported_);
    conductors_->setEditable(true);
    importNote_->show();
}

void TFormCat::sortConductors(bool ascending) {
    catalogs::SortByMark(shownConductors(), ascending);
    conductors_->reset();
}

void TFormCat::editClearances() {
    for (auto* c : clearance_) c->setEditable(true);
}

void TFormCat::switchEdition(int edition) {
    if (edition == app_.cats.RulesEdition) return;
    // The old edition's file keeps what the grids show; what cannot be saved is not dropped.
    if (!saveConductors()) {
        pue6_->setChecked(app_.cats.RulesEdition == 6);
        pue7_->setChecked(app_.cats.RulesEdition == 7);
        return;
    }
    for (const auto& e : app_.setRulesEdition(edition)) tell(asker_, qs(e), Box::Error);
    refill();
    emit editionChanged(edition);
}

void TFormCat::setShowAllVoltages(bool on) {
    for (auto* c : clearance_) c->setShowAll(on);
}

void TFormCat::setKind(int kind) {
    koKind_->setCurrentIndex(kind);
    koList_->setKind(kind);
    if (koList_->rowCount() > 0) koGrid_->setCurrentIndex(koList_->index(0, 0));
    selectKO(0);
}

void TFormCat::selectKO(int row) { koTemp_->setEntry(koList_->entryOf(row)); }

void TFormCat::addKO() {
    model::TyKO k;
    k.KOType = static_cast<std::uint8_t>(koList_->kind());
    app_.cats.KOCat.push_back(k);
    koList_->setEditable(true);
    koList_->reset();
    const int row = koList_->rowCount() - 1;
    koGrid_->setCurrentIndex(koList_->index(row, 0));
    koGrid_->selectRow(row);
    selectKO(row);
}

void TFormCat::editKO() { koList_->setEditable(true); }

void TFormCat::deleteKO(int row) {
    const int entry = koList_->entryOf(row);
    if (entry < 0) return;
    if (ask(asker_, QStringLiteral("Вы действительно хотите удалить выбранный элемент"), Box::Confirmation,
            Buttons::YesCancel) == Answer::Cancel)
        return;
    app_.cats.KOCat.erase(app_.cats.KOCat.begin() + entry);
    koList_->reset();
    selectKO(0);
}

bool TFormCat::saveKO() {
    if (!mayWrite(app_, app_.dataFolder / catalogs::kKOFileName, asker_)) return false;
    auto next = app_.cats.KOCat;
    const std::size_t nameless = catalogs::dropNameless(next);
    try {
        catalogs::SaveKOCatalogue(app_.dataFolder / catalogs::kKOFileName, next);
    } catch (const std::exception& e) {
        tell(asker_, qs(e.what()), Box::Error);
        return false;
    }
    app_.cats.KOCat = std::move(next);
    koList_->setEditable(false);
    setKind(koList_->kind());
    if (nameless > 0)
        tell(asker_, QStringLiteral("Записи без полного наименования не сохранены: %1.").arg(nameless),
             Box::Information);
    return true;
}

void TFormCat::copyKO() {
    const int entry = koTemp_->entry();
    if (entry < 0) return;
    copyFirstCurrent(app_.cats.KOCat[std::size_t(entry)]);
    koTemp_->setEntry(entry);
}

void TFormCat::sortKO(bool byVoltage, bool descending) {
    catalogs::SortKO(app_.cats.KOCat, byVoltage ? catalogs::KOSortKey::Unom : catalogs::KOSortKey::Inom, !descending);
    setKind(koList_->kind());
}

}  // namespace ui
