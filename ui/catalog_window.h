#pragma once
// "Каталог": the conductor catalogue, the permissible clearances of the rules edition in
// force and the terminal equipment catalogue.
#include <QDialog>

#include "app/session.h"
#include "catalogs/conductor_catalog.h"
#include "ui/catalog_models.h"
#include "ui/qt_asker.h"

class QTabWidget;
class QTableView;
class QComboBox;
class QCheckBox;
class QRadioButton;
class QLabel;

namespace ui {

class SessionEvents;
class ConductorModel;
class ClearanceModel;
class KOListModel;
class KOTempModel;

class TFormCat : public QDialog {
    Q_OBJECT
public:
    TFormCat(app::Session& app, SessionEvents& events, Asker& asker, QWidget* parent = nullptr);
    QTabWidget* pages() const { return pages_; }

    // Conductor page.
    void addConductor();
    void deleteConductor(int row);
    void editConductors();
    bool saveConductors();
    void exportConductors();
    // Reads "glld_temp.txt" into the grid only; "Сохранить" makes it the catalogue.
    void importConductors();
    bool importPending() const { return importPending_; }
    void sortConductors(bool ascending);
    // Clearance page.
    void editClearances();
    void switchEdition(int edition);
    void setShowAllVoltages(bool on);
    // Equipment page.
    void setKind(int kind);
    void selectKO(int row);
    void addKO();
    void editKO();
    void deleteKO(int row);
    bool saveKO();
    void copyKO();
    void sortKO(bool byVoltage, bool descending);

    // Refills every grid from the catalogues (on activation and after a reload).
    void refill();

signals:
    // The rules edition was switched here; the main window shows the same one.
    void editionChanged(int edition);

protected:
    void showEvent(class QShowEvent* e) override;
    void done(int r) override;

private:
    // Edits of the conductors the grid shows: the catalogue in force, or a pending import.
    CatalogueEditor<catalogs::ConductorCatalog> catalogueEditor();
    void dropImport();
    void refreshGrids();
    // Counts an edit made here while it runs.
    class Applying {
    public:
        explicit Applying(int& n) : n_(n) { ++n_; }
        ~Applying() { --n_; }
        Applying(const Applying&) = delete;
        Applying& operator=(const Applying&) = delete;

    private:
        int& n_;
    };
    QWidget* buildConductorPage();
    QWidget* buildClearancePage();
    QWidget* buildKOPage();

    app::Session& app_;
    Asker& asker_;
    QTabWidget* pages_ = nullptr;
    ConductorModel* conductors_ = nullptr;
    QTableView* conductorGrid_ = nullptr;
    QLabel* importNote_ = nullptr;
    catalogs::ConductorCatalog imported_;
    bool importPending_ = false;
    ClearanceModel* clearance_[3] = {};
    QCheckBox* showAll_ = nullptr;
    QRadioButton* pue6_ = nullptr;
    QRadioButton* pue7_ = nullptr;
    KOListModel* koList_ = nullptr;
    KOTempModel* koTemp_ = nullptr;
    QTableView* koGrid_ = nullptr;
    QComboBox* koKind_ = nullptr;
    int applying_ = 0;  // an edit made here: its notification needs no refill
};

}  // namespace ui
