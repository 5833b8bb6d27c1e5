#pragma once
// A report as the engine wrote it: monospace plain text, red and blue lines coloured.
// Plain text keeps a line report of thousands of spans quick to show and to scroll.
#include <QPlainTextEdit>
#include <vector>

#include "engine/report.h"

namespace ui {

class ReportHighlighter;

class ReportView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ReportView(QWidget* parent = nullptr);
    void setReport(const engine::Report& r);
    // The colour of line i as the report gave it.
    engine::Colour colourOf(int line) const;

private:
    std::vector<engine::Colour> colours_;
    ReportHighlighter* highlighter_ = nullptr;
};

}  // namespace ui
