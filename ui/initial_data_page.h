#pragma once
// Page 2 "Исходные данные": the design weather and current of the spans, and the two studies
// of the current span (the calculation series and the latitude/orientation sweep), whose
// table is written to "111.txt" in the data folder and shown on the page.
#include <QWidget>
#include <functional>
#include <vector>

#include "app/report_heading.h"
#include "app/session.h"
#include "engine/studies.h"
#include "ui/qt_asker.h"
#include "ui/span_widgets.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace ui {

class TForm1;
class StudyView;
class ReportPrintBar;

class InitialDataPage : public QWidget {
    Q_OBJECT
public:
    InitialDataPage(TForm1& window, app::Session& session, Asker& asker, QWidget* parent = nullptr);
    ~InitialDataPage() override;

    // The whole page from the data, in the page-fill formats.
    void pageFill();
    // A span chosen in the list: the fields in the list-selection formats.
    void selectSpan(int k);
    void selectLine(int line);

    // "Применить ко всем пролётам".
    void applyToAllSpans();
    // "Расчёт" of the series and "Прогонка по ориентации пролёта и широте".
    void runSeries();
    void runSweep();

    const engine::SeriesSettings& seriesSettings() const { return settings_; }
    StudyView* studyView() const { return view_; }
    // Where "111.txt" is written.
    std::filesystem::path studyFile() const;

private:
    struct NumberField;
    enum class Formats { PageFill, ListSelection };
    void fillFields(Formats formats);
    void focusCurrentSpan();
    void writeNumber(NumberField& f);
    void edit(const std::function<void()>& apply);
    void sessionChanged(const app::Change& c);
    // The page is the one the main window shows.
    bool shownPage() const;
    void clearStudy();
    void showStudy(std::string bytes, bool complete);
    // heading: what the printed table belongs to.
    template <class Run>
    void runStudy(const Run& run, const app::ReportHeading& heading);

    TForm1& window_;
    app::Session& session_;
    Asker& asker_;
    engine::SeriesSettings settings_;
    int filling_ = 0;
    int applying_ = 0;
    int studyLine_ = 0, studySpan_ = 0;  // what the study table shows
    QComboBox* lineBox_ = nullptr;
    SpanList* spanList_ = nullptr;
    std::vector<NumberField> numbers_;
    QButtonGroup* sky_ = nullptr;
    QCheckBox* sourceConditions_ = nullptr;
    QSpinBox* counts_[3] = {};
    QLineEdit* steps_[3] = {};
    int stepErrors_[3] = {};
    StudyView* view_ = nullptr;
    ReportPrintBar* printBar_ = nullptr;
    QLabel* fileLabel_ = nullptr;
};

}  // namespace ui
