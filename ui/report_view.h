#pragma once
// A report as the engine wrote it: monospace plain text, red and blue lines coloured, the
// verdict "МОЖНО" green and "НЕЛЬЗЯ" red. Plain text keeps a line report of thousands of
// spans quick to show and to scroll.
#include <QFont>
#include <QObject>
#include <QPlainTextEdit>
#include <vector>

#include "engine/report.h"

namespace ui {

class ReportHighlighter;

// The font of the reports, on screen and on paper: monospace, chosen with "Шрифт..." and
// remembered between runs (a preference of the window, not part of ksr.cfg).
QFont reportFont();
// Takes a monospace font as the report font and tells every report view; false (nothing
// changed) for a font whose letters, Cyrillic ones too, are not all as wide.
bool setReportFont(const QFont& f);

// Where the views hear of a new report font.
class ReportFontNotifier : public QObject {
    Q_OBJECT
public:
    static ReportFontNotifier& instance();
signals:
    void changed(const QFont& f);

private:
    using QObject::QObject;
};

class ReportView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ReportView(QWidget* parent = nullptr);
    void setReport(const engine::Report& r);
    // The report shown, with its colours.
    const engine::Report& report() const { return report_; }
    // The colour of line i as the report gave it.
    engine::Colour colourOf(int line) const;

private:
    engine::Report report_;
    ReportHighlighter* highlighter_ = nullptr;
};

}  // namespace ui
