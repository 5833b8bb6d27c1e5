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

namespace ui {

namespace {
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}
QTableView* grid(const char* name, QAbstractItemModel* m) {
    auto* g = new QTableView;
    g->setObjectName(name);
    g->setModel(m);
    g->verticalHeader()->hide();
    return g;
}
}  // namespace

TFormCat::TFormCat(app::Session& app, Asker& asker, QWidget* parent) : QDialog(parent), app_(app), asker_(asker) {
    setObjectName("TFormCat");
    setWindowTitle(QStringLiteral("Каталог"));
    resize(900, 560);
    auto* lay = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->addTab(buildConductorPage(), QStringLiteral("Провода/ошиновка"));
    pages_->addTab(buildClearancePage(), QStringLiteral("Допустимые габариты"));
    pages_->addTab(buildKOPage(), QStringLiteral("Концевое оборудование"));
    lay->addWidget(pages_);
    auto* close = button(this, "BitBtnClose", QStringLiteral("Закрыть"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(close, 0, Qt::AlignRight);
}

QWidget* TFormCat::buildConductorPage() {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    conductors_ = new ConductorModel(app_.cats.conductors, this);
    connect(conductors_, &ConductorModel::parseError, this, [this](const QString& m) { tell(asker_, m, Box::Error); });
    conductorGrid_ = grid("StringGridCat", conductors_);
    lay->addWidget(conductorGrid_);
    auto* row = new QHBoxLayout;
    auto* add = button(page, "ButtonAdd", QStringLiteral("Добавить"));
    auto* del = button(page, "ButtonDelete", QStringLiteral("Удалить"));
    auto* edit = button(page, "ButtonEdit", QStringLiteral("Изменить"));
    auto* save = button(page, "ButtonSave", QStringLiteral("Сохранить"));
    auto* imp = button(page, "ButtonImport", QStringLiteral("Импорт из glld.txt"));
    auto* exp = button(page, "ButtonExport", QStringLiteral("Экспорт в glld.txt"));
    connect(add, &QPushButton::clicked, this, [this] { addConductor(); });
    connect(del, &QPushButton::clicked, this, [this] { deleteConductor(conductorGrid_->currentIndex().row()); });
    connect(edit, &QPushButton::clicked, this, [this] { editConductors(); });
    connect(save, &QPushButton::clicked, this, [this] { saveConductors(); });
    connect(imp, &QPushButton::clicked, this, [this] { importConductors(); });
    connect(exp, &QPushButton::clicked, this, [this] { exportConductors(); });
    for (auto* b : {add, del, edit, save, imp, exp}) row->addWidget(b);
    auto* sortBox = new QGroupBox(QStringLiteral("Сортировать по Типу"));
    auto* sl = new QHBoxLayout(sortBox);
    auto* up = button(sortBox, "SpeedButtonSortUp", QStringLiteral("▲"));
    auto* down = button(sortBox, "SpeedButtonSortDown", QStringLiteral("▼"));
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
        auto* g = grid(names[i], clearance_[i]);
        g->setColumnWidth(0, 260);
        tabs->addTab(g, captions[i]);
    }
    lay->addWidget(tabs);
    auto* row = new QHBoxLayout;
    showAll_ = new QCheckBox(QStringLiteral("Показывать габариты ниже 110 кВ"));
    showAll_->setObjectName("CheckBoxShowAll");
    connect(showAll_, &QCheckBox::toggled, this, [this](bool on) { setShowAllVoltages(on); });
    auto* edit = button(page, "ButtonEditGab", QStringLiteral("Изменить"));
    auto* save = button(page, "ButtonSaveGab", QStringLiteral("Сохранить"));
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
    koGrid_ = grid("StringGridKO", koList_);
    koGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    koGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    koGrid_->setColumnWidth(1, 360);
    connect(koGrid_, &QTableView::clicked, this, [this](const QModelIndex& i) { selectKO(i.row()); });
    lay->addWidget(koGrid_, 3);
    koTemp_ = new KOTempModel(app_.cats.KOCat, this);
    auto* temp = grid("StringGridKOTemp", koTemp_);
    temp->horizontalHeader()->hide();
    lay->addWidget(temp, 1);
    lay->addWidget(
        new QLabel(QStringLiteral("Введите значение в ячейку - 20 град/ДДТН и нажмите кнопку <Копировать> ")));
    auto* row = new QHBoxLayout;
    auto* add = button(page, "ButtonAddKO", QStringLiteral("Добавить"));
    auto* del = button(page, "ButtonDeleteKO", QStringLiteral("Удалить"));
    auto* edit = button(page, "ButtonEditKO", QStringLiteral("Изменить"));
    auto* save = button(page, "ButtonSaveKO", QStringLiteral("Сохранить"));
    auto* copy = button(page, "ButtonCopyKO", QStringLiteral("Копировать"));
    connect(add, &QPushButton::clicked, this, [this] { addKO(); });
    connect(del, &QPushButton::clicked, this, [this] { deleteKO(koGrid_->currentIndex().row()); });
    connect(save, &QPushButton::clicked, this, [this] { saveKO(); });
    connect(copy, &QPushButton::clicked, this, [this] { copyKO(); });
    for (auto* b : {add, del, edit, save, copy}) row->addWidget(b);
    auto* byU = new QGroupBox(QStringLiteral("Сортировать по U"));
    auto* ul = new QHBoxLayout(byU);
    auto* byI = new QGroupBox(QStringLiteral("Сортировать по I"));
    auto* il = new QHBoxLayout(byI);
    auto* uUp = button(byU, "SpeedButtonSortUpUKO", QStringLiteral("▼"));
    auto* uDown = button(byU, "SpeedButtonSortDownUKO", QStringLiteral("▲"));
    auto* iUp = button(byI, "SpeedButtonSortUpAKO", QStringLiteral("▼"));
    auto* iDown = button(byI, "SpeedButtonSortDownAKO", QStringLiteral("▲"));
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
    emit conductorsChanged();
    QDialog::done(r);
}

void TFormCat::refill() {
    conductors_->setEditable(false);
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
    auto& c = app_.cats.conductors;
    if (c.CatCount < catalogs::kMaxCat) {
        ++c.CatCount;
        c.Cat[c.CatCount] = model::TyConductor{};  // a new entry starts empty
        c.CatFrz[c.CatCount] = c.CatSAl[c.CatCount] = c.CatSSt[c.CatCount] = 0;
    }
    c.Cat[c.CatCount].AlfaR = catalogs::kAddedAlfaR;
    conductors_->reset();
    conductors_->setEditable(true);
    conductorGrid_->selectRow(c.CatCount - 1);
}

void TFormCat::deleteConductor(int row) {
    auto& c = app_.cats.conductors;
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
    try {
        catalogs::SaveConductorCatalogue(app_.dataFolder / app_.config.CatFile, app_.cats.conductors);
        catalogs::SaveClearanceCatalogue(app_.dataFolder / catalogs::clearanceFileName(app_.cats.RulesEdition),
                                         app_.cats.clearances);
    } catch (const std::exception& e) {
        tell(asker_, qs(e.what()), Box::Error);
        return false;
    }
    conductors_->setEditable(false);
    for (auto* c : clearance_) c->setEditable(false);
    conductors_->reset();
    emit conductorsChanged();
    return true;
}

void TFormCat::exportConductors() {
    try {
        model::writeFileAtomically(app_.dataFolder / "glld_temp.txt",
                                   catalogs::exportGridText(catalogs::conductorGrid(app_.cats.conductors)));
    } catch (const std::exception& e) {
        tell(asker_, qs(e.what()), Box::Error);
    }
}

void TFormCat::importConductors() {
    try {
        const auto path = app_.dataFolder / "glld_temp.txt";
        auto g = catalogs::importGridText(model::readWholeFile(path), path.string());
        // The grid's header row is not an entry.
        catalogs::ConductorCatalog copy = app_.cats.conductors;
        catalogs::takeConductorGrid(copy, g);
        app_.cats.conductors = copy;
    } catch (const std::exception& e) {
        tell(asker_, qs(e.what()), Box::Error);
        return;
    }
    conductors_->reset();
    conductors_->setEditable(true);
}

void TFormCat::sortConductors(bool ascending) {
    catalogs::SortByMark(app_.cats.conductors, ascending);
    conductors_->reset();
}

void TFormCat::editClearances() {
    for (auto* c : clearance_) c->setEditable(true);
}

void TFormCat::switchEdition(int edition) {
    if (edition == app_.cats.RulesEdition) return;
    saveConductors();  // the old edition's file keeps what the grids show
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
    selectKO(0);
}

void TFormCat::selectKO(int row) { koTemp_->setEntry(koList_->entryOf(row)); }

void TFormCat::addKO() {
    model::TyKO k;
    k.KOType = static_cast<std::uint8_t>(koList_->kind());
    app_.cats.KOCat.push_back(k);
    koList_->reset();
    koGrid_->selectRow(koList_->rowCount() - 1);
    selectKO(koList_->rowCount() - 1);
}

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
    try {
        catalogs::SaveKOCatalogue(app_.dataFolder / catalogs::kKOFileName, app_.cats.KOCat);
        return true;
    } catch (const std::exception& e) {
        tell(asker_, qs(e.what()), Box::Error);
        return false;
    }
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
