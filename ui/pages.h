#pragma once
// The pages of the main window besides "Линии".
#include <QWidget>

#include "engine/report.h"

class QTabWidget;

namespace ui {

class ReportView;

// Page 1 "Параметры пролетов": the spans of the current line.
class SpanPage : public QWidget {
    Q_OBJECT
public:
    explicit SpanPage(QWidget* parent = nullptr);
};

// Page 2 "Исходные данные": the design conditions and the calculation series.
class InitialDataPage : public QWidget {
    Q_OBJECT
public:
    explicit InitialDataPage(QWidget* parent = nullptr);
};

// Page 3 "Расчет пролета": the span report and the span view.
class SpanCalcPage : public QWidget {
    Q_OBJECT
public:
    explicit SpanCalcPage(QWidget* parent = nullptr);
    void showReport(const engine::Report& r);
    ReportView* report() const { return report_; }
    QTabWidget* subPages() const { return sub_; }

private:
    QTabWidget* sub_ = nullptr;
    ReportView* report_ = nullptr;
};

// Page 4 "Расчет ВЛ": the line report and the permissible-temperature reports.
class LineCalcPage : public QWidget {
    Q_OBJECT
public:
    explicit LineCalcPage(QWidget* parent = nullptr);
    void showReport(const engine::Report& r);
    ReportView* report() const { return report_; }

private:
    ReportView* report_ = nullptr;
};

}  // namespace ui
