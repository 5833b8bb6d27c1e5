/*
 * Keeps the report font in QSettings and shows engine reports as read-only plain text, coloured
 * line by line. reportFont reads the stored font and falls back first to the system fixed font,
 * then to a named monospace family. setReportFont stores only fonts that pass the width test and
 * announces them through the single ReportFontNotifier, which every ReportView listens to.
 * setReport copies the report into the view before setting its text, and the highlighter colours
 * each text block from the report line with the same number in that copy.
 */
#include "ui/report_view.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPointer>
#include <QSettings>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <cmath>

#include "print/document.h"
#include "print/fonts.h"
#include "ui/qt_asker.h"

namespace ui {

namespace {

const char* const kFontKey = "report/font";
const char* const kOrganisation = "ksr";
const char* const kSettingsName = "ksrcalc";

// The columns of a report line up only when every letter it uses, Cyrillic ones too, is as
// wide as a digit.
bool monospace(const QFont& f) {
    const QFontMetricsF fm(f);
    // Each test character must be within 1% of the width of '0'; with a 10 px digit, for example,
    // a 10.2 px letter fails.
    const double w = fm.horizontalAdvance(QLatin1Char('0'));
    for (const QChar c : QStringLiteral("iW.|-ШжЫ"))
        if (std::abs(fm.horizontalAdvance(c) - w) > w * 0.01) return false;
    // A font whose digit has zero width can pass every comparison, so this final check refuses it.
    return w > 0;
}

}  // namespace

QFont reportFont() {
    QFont f;
    const QSettings settings(kOrganisation, kSettingsName);
    const QString stored = settings.value(kFontKey).toString();
    // A stored font is used only if it parses and still passes the width test; otherwise the
    // fallbacks apply.
    if (!stored.isEmpty() && f.fromString(stored) && monospace(f)) return f;
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (monospace(system)) return system;
    // Last resort: the family in print::kMonoFamily, at the system fixed font's point size, or 10
    // when that size is given in pixels.
    QFont mono(QString::fromUtf8(print::kMonoFamily), system.pointSize() > 0 ? system.pointSize() : 10);
    mono.setStyleHint(QFont::Monospace);
    return mono;
}

bool setReportFont(const QFont& f) {
    if (!monospace(f)) return false;
    // The font is saved before the signal is sent, so a slot that calls reportFont already gets
    // the new font.
    QSettings(kOrganisation, kSettingsName).setValue(kFontKey, f.toString());
    emit ReportFontNotifier::instance().changed(f);
    return true;
}

ReportFontNotifier& ReportFontNotifier::instance() {
    // Lives as long as the application; the views connected to it go before.
    static QPointer<ReportFontNotifier> n;
    // The notifier is parented to the application object, which deletes it at exit; the QPointer
    // then reads null, so a later call creates a new one instead of using a freed object.
    if (!n) n = new ReportFontNotifier(QCoreApplication::instance());
    return *n;
}

// Colours whole lines by their number in the report.
class ReportHighlighter : public QSyntaxHighlighter {
public:
    ReportHighlighter(QTextDocument* doc, const ReportView& view) : QSyntaxHighlighter(doc), view_(view) {}

protected:
    void highlightBlock(const QString& text) override {
        const auto& lines = view_.report().lines;
        const int i = currentBlock().blockNumber();
        // Black lines and blocks past the end of the report get no format and keep the default
        // text colour.
        if (i < 0 || i >= int(lines.size()) || lines[std::size_t(i)].colour == engine::Colour::Black) return;
        QTextCharFormat f;
        f.setForeground(print::lineColour(lines[std::size_t(i)]));
        if (print::lineBold(lines[std::size_t(i)])) f.setFontWeight(QFont::Bold);
        // The whole block gets the colour, and bold when print::lineBold says so.
        setFormat(0, int(text.size()), f);
    }

private:
    const ReportView& view_;
};

ReportView::ReportView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(reportFont());
    connect(&ReportFontNotifier::instance(), &ReportFontNotifier::changed, this,
            [this](const QFont& f) { setFont(f); });
    highlighter_ = new ReportHighlighter(document(), *this);
}

engine::Colour ReportView::colourOf(int line) const {
    // Lines out of range, negative ones included, count as black.
    return line >= 0 && line < int(report_.lines.size()) ? report_.lines[std::size_t(line)].colour
                                                         : engine::Colour::Black;
}

void ReportView::setReport(const engine::Report& r) {
    // Stored before the text is set, because setPlainText makes the highlighter run, and it reads
    // the lines from report_.
    report_ = r;
    std::string text;
    for (const auto& l : r.lines) {
        text += l.text;
        text += '\n';
    }
    // The newline after the last line is dropped, so n lines make exactly n blocks and block i
    // matches line i.
    if (!text.empty()) text.pop_back();
    setPlainText(qs(text));
}

}  // namespace ui
