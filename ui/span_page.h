#pragma once
// Page 1 "Параметры пролетов": the spans of the current line with their geometry, conductor,
// regions, obstacles and stress, and the windows of their measurements, obstacles and ground
// profile. Every field writes into the current span as it changes; the page keeps only the
// span buffer and the measurement method of its own.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/session.h"
#include "app/span_commands.h"
#include "ui/qt_asker.h"
#include "ui/span_widgets.h"

class QComboBox;
class QLineEdit;
class QSpinBox;
class QRadioButton;
class QLabel;

namespace ui {

class TForm1;
class TFormRU;
class TFormSetPrep;

class SpanPage : public QWidget {
    Q_OBJECT
public:
    SpanPage(TForm1& window, app::Session& session, Asker& asker, QWidget* parent = nullptr);
    ~SpanPage() override;

    // The whole page from the data: line selector, span list, fields, obstacle selector.
    void pageFill();
    // The current span: its fields, the groups of sea level and method, and its stress
    // recomputed from its measurements.
    void spanDisplay();
    // After the conductor catalogue changed (catalogue window, rules edition): the conductor
    // chooser lists it anew, the current span's conductor chosen.
    void catalogueChanged();

    // Navigation and the span list.
    void selectSpan(int k);
    void firstSpan();
    void previousSpan();
    void nextSpan();
    void lastSpan();
    void addSpan();
    void insertSpan();
    void deleteSpan();
    void selectLine(int line);

    // The span buffer of the toolbar.
    void copyToBuffer();
    void pasteFromBuffer();
    const app::SpanBuffer& buffer() const { return buffer_; }

    // "Для всех пролётов" of a group.
    void copyToAllSpans(model::SpanGroup group);

    // The windows.
    TFormRU& initialConditions();
    void showInitialConditions();
    // Opens the obstacles window, or brings the open one to the front.
    TFormSetPrep* showObstacles();
    // The obstacles window while it is open.
    TFormSetPrep* obstaclesWindow() const;
    void showProfile();
    void showMeasurementPoints();

    // The measurement method: "По двум замерам" or "По одному замеру".
    bool twoPointMethod() const;
    void setTwoPointMethod(bool two);
    // Shows the stress of the current span ("%6.2f"), as the initial-conditions window
    // leaves it.
    void showStress();
    // The spans selected in the list, 1-based.
    std::vector<int> selectedSpans() const;

signals:
    // The current span was shown anew (another span, another line, or the page refilled).
    void spanShown();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct NumberField;
    void build();
    void fillFields();
    // The current span as it is, nothing recomputed.
    void showSpan();
    void sessionChanged(const app::Change& c);
    // The page is the one the main window shows.
    bool shownPage() const;
    // The span list's texts of spans first..last (all when first is 0).
    void refreshSpanNames(int first, int last);
    // The conductor chooser lists the catalogue; false when it did already.
    bool fillConductors();
    void showConductor();
    // The obstacles of the current span; after a deletion they are numbered "#1".."#n".
    void setUpObstacleSelector(bool afterDeletion = false);
    void showObstacle(int item);
    void writeNumber(NumberField& f);
    void writeTowerNumber(QLineEdit* e, bool first);
    // Runs an edit of the user's; its notification leaves the fields as they are.
    void edit(const std::function<void()>& apply);
    void focusCurrentSpan();

    TForm1& window_;
    app::Session& session_;
    Asker& asker_;
    app::SpanBuffer buffer_;
    int filling_ = 0;   // the program is setting the fields
    int applying_ = 0;  // an edit typed or chosen here is under way
    QString pendingError_;

    QComboBox* lineBox_ = nullptr;
    SpanList* spanList_ = nullptr;
    QLineEdit* nop1_ = nullptr;
    QLineEdit* nop2_ = nullptr;
    QLineEdit* comm_ = nullptr;
    std::vector<NumberField> numbers_;
    QComboBox* conductor_ = nullptr;
    std::vector<model::TyConductor> listed_;  // what conductor_ lists
    QSpinBox* mpr_ = nullptr;
    QComboBox* terrain_ = nullptr;
    QComboBox* iceRegion_ = nullptr;
    QComboBox* windRegion_ = nullptr;
    QLineEdit* si_ = nullptr;
    QRadioButton* useSea_ = nullptr;
    QRadioButton* notUseSea_ = nullptr;
    QRadioButton* oneZam_ = nullptr;
    QRadioButton* twoZam_ = nullptr;
    QComboBox* prepSelector_ = nullptr;
    QLabel* lprep_ = nullptr;
    QLabel* hprep_ = nullptr;
    QComboBox* prepKind_ = nullptr;

    TFormRU* initialConditions_ = nullptr;
    QPointer<TFormSetPrep> obstacles_;
};

}  // namespace ui
