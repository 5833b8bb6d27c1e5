#pragma once
// "Каталог": the conductor catalogue, the permissible clearances of the rules edition in
// force and the terminal equipment catalogue.
#include <QDialog>

#include "app/session.h"
#include "catalogs/conductor_catalog.h"
#include "ui/qt_asker.h"

class QTabWidget;
class QTableView;
class QComboBox;
class QCheckBox;
class QRadioButton;
class QLabel;

namespace ui {

class ConductorModel;
class ClearanceModel;
class KOListModel;
class KOTempModel;

class TFormCat : public QDialog {
    Q_OBJECT
public:
    TFormCat(app::Session& app, Asker& asker, QWidget* parent = nullptr);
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
    // The conductor list changed (the main window rebuilds its conductor chooser).
    void conductorsChanged();
    // The rules edition was switched here; the main window shows the same one.
    void editionChanged(int edition);

protected:
    void showEvent(class QShowEvent* e) override;
    void done(int r) override;

private:
    // The conductors the grid shows: the catalogue in force, or a pending import.
    catalogs::ConductorCatalog& shownConductors() { return importPending_ ? imported_ : app_.cats.conductors; }
    void dropImport();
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
};

}  // namespace ui
