#include "ui/report_view.h"

#include <QFontDatabase>
#include <QSyntaxHighlighter>
#include <QTextBlock>

#include "ui/qt_asker.h"

namespace ui {

// Colours whole lines by their number in the report.
class ReportHighlighter : public QSyntaxHighlighter {
public:
    ReportHighlighter(QTextDocument* doc, const ReportView& view) : QSyntaxHighlighter(doc), view_(view) {}

protected:
    void highlightBlock(const QString& text) override {
        const engine::Colour c = view_.colourOf(currentBlock().blockNumber());
        if (c == engine::Colour::Black) return;
        QTextCharFormat f;
        f.setForeground(c == engine::Colour::Red ? QColor(0xC0, 0, 0) : QColor(0, 0, 0xC0));
        if (c == engine::Colour::Blue) f.setFontWeight(QFont::Bold);
        setFormat(0, int(text.size()), f);
    }

private:
    const ReportView& view_;
};

ReportView::ReportView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    highlighter_ = new ReportHighlighter(document(), *this);
}

engine::Colour ReportView::colourOf(int line) const {
    return line >= 0 && line < int(colours_.size()) ? colours_[std::size_t(line)] : engine::Colour::Black;
}

void ReportView::setReport(const engine::Report& r) {
    colours_.clear();
    colours_.reserve(r.lines.size());
    std::string text;
    for (const auto& l : r.lines) {
        colours_.push_back(l.colour);
        text += l.text;
        text += '\n';
    }
    if (!text.empty()) text.pop_back();
    setPlainText(qs(text));
}

}  // namespace ui
