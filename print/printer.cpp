/*
 * Lays out and paints a Document on any paged paint device, and saves it as PDF. layOut computes
 * everything once, in device pixels: the body font size, the heading height, the lines per page,
 * the page and box of each chart, and the page count. pageSetting and paintDocument each call
 * layOut, so on the same device and font they agree on every page break. paintDocument draws the
 * heading on the first page, then the text lines page by page, each chart on its page, and a
 * footer with the page number out of the total. savePdf writes through QSaveFile, so the target
 * file changes only when painting and commit both succeed.
 */
#include "print/printer.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "model/version.h"
#include "print/fonts.h"

namespace print {

namespace {

// Sizes, pt.
constexpr double kTitleSize = 13, kFieldSize = 9, kSummarySize = 9.5, kFooterSize = 7.5;
// The margin is 15 mm in pt: 15 / 25.4 inch × 72, about 42.5 pt.
constexpr double kGap = 4, kMargin = 15 / 25.4 * 72;
// A picture is as high as this share of the text width, or the whole page where that is less.
constexpr double kChartAspect = 0.62;

const QColor kLabelGrey(0x50, 0x50, 0x50), kRuleGrey(0x90, 0x90, 0x90);

// Where everything goes, in the device's pixels; the origin is the top left of the printable area.
struct Layout {
    double u = 1;  // pixels per pt
    QRectF page;
    QFont body, title, field, summary, footer;
    double lineH = 0, ascent = 0;
    double labelW = 0;
    std::vector<double> fieldH;  // height of each heading row
    double summaryH = 0, headingH = 0;
    double bodyBottom = 0;  // above the foot
    // firstLines is the number of text lines that fit below the heading; pageLines is the number
    // on later pages, at least 1.
    std::size_t firstLines = 0, pageLines = 1;
    struct Place {
        int page;
        QRectF box;
    };
    std::vector<Place> charts;
    int pages = 1;
};

QFontMetricsF metrics(const QFont& f, QPaintDevice& device) { return QFontMetricsF(f, &device); }

Layout layOut(const Document& d, QPagedPaintDevice& device, const PrintFont& f) {
    Layout l;
    l.u = device.logicalDpiY() / 72.0;
    // Only the printable area's size is used, so every coordinate starts at its top left.
    const QRect paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
    l.page = QRectF(0, 0, paint.width(), paint.height());
    const double W = l.page.width();

    // The text at the size chosen, or smaller until its widest line fits.
    l.body = monoFont(f.family, f.pointSize > 0 ? f.pointSize : kReportPointSize);
    if (d.text.size() > 0) {
        const QString widest = d.text.line(d.text.widestLine());
        // At most 8 passes. Each scales by W/w but always by at least 1 %, so measurement rounding
        // cannot stall the loop. Example: 1100 px against 1000 px scales by 0.909. After 8 passes
        // the line may still be wider.
        for (int i = 0; i < 8; ++i) {
            const double w = metrics(l.body, device).horizontalAdvance(widest);
            if (w <= W) break;
            l.body.setPointSizeF(l.body.pointSizeF() * std::min(0.99, W / w));
        }
    }
    const QFontMetricsF bodyFm = metrics(l.body, device);
    l.lineH = bodyFm.lineSpacing();
    l.ascent = bodyFm.ascent();

    // The heading block: title, label and value rows, the summary, a rule.
    l.title = sansFont(kTitleSize, true);
    l.field = sansFont(kFieldSize);
    l.summary = sansFont(kSummarySize, true);
    l.footer = sansFont(kFooterSize);
    const QFontMetricsF fieldFm = metrics(l.field, device);
    for (const auto& fl : d.heading.fields)
        l.labelW = std::max(l.labelW, fieldFm.horizontalAdvance(QString::fromStdString(fl.label) + ":"));
    // The label column is the widest label and colon plus three gaps, capped at 45 % of the width
    // so values keep room.
    l.labelW = std::min(l.labelW + 3 * kGap * l.u, W * 0.45);
    double h = d.heading.title.empty() ? 0 : metrics(l.title, device).height() + kGap * l.u;
    for (const auto& fl : d.heading.fields) {
        const QRectF r =
            fieldFm.boundingRect(QRectF(0, 0, W - l.labelW, 1e6), Qt::TextWordWrap, QString::fromStdString(fl.value));
        // A row is at least one line high even with an empty value, plus half a gap.
        l.fieldH.push_back(std::max(fieldFm.height(), r.height()) + 0.5 * kGap * l.u);
        h += l.fieldH.back();
    }
    if (!d.heading.summary.empty())
        l.summaryH =
            metrics(l.summary, device)
                .boundingRect(QRectF(0, 0, W, 1e6), Qt::TextWordWrap, QString::fromStdString(d.heading.summary))
                .height() +
            kGap * l.u;
    // The three gaps cover the half gap before the summary, the gap before the rule and the space
    // after it, as paintHeading uses them.
    l.headingH = h + l.summaryH + 3 * kGap * l.u;

    const double footerH = metrics(l.footer, device).height() + 2 * kGap * l.u;
    l.bodyBottom = l.page.height() - footerH;
    // The room is clamped at 0, so a heading taller than the page leaves no text lines on page one
    // rather than a negative count.
    const double firstRoom = std::max(0.0, l.bodyBottom - l.headingH);
    l.firstLines = std::size_t(std::floor(firstRoom / l.lineH));
    l.pageLines = std::max<std::size_t>(1, std::size_t(std::floor(l.bodyBottom / l.lineH)));

    // The pages of the text, then the pictures, each where it fits whole.
    const std::size_t n = d.text.size();
    int page = 0;
    double y = l.headingH;
    // The lines after page one are divided by pageLines, rounding up. Example: 130 lines with 40
    // then 60 per page give rest 90 and more 2, so the last page index is 2 and y is 30 lines down
    // it.
    if (n > l.firstLines) {
        const std::size_t rest = n - l.firstLines;
        const std::size_t more = (rest + l.pageLines - 1) / l.pageLines;
        page = int(more);
        y = double(rest - (more - 1) * l.pageLines) * l.lineH;
    } else {
        y += double(n) * l.lineH;
    }
    // A chart is 0.62 of the text width high, but never taller than the body of a page.
    const double chartH = std::min(W * kChartAspect, l.bodyBottom);
    for (std::size_t i = 0; i < d.charts.size(); ++i) {
        y += 2 * kGap * l.u;
        // A chart that would cross the foot starts a new page at its top; charts sharing a page
        // are two gaps apart.
        if (y + chartH > l.bodyBottom) {
            ++page;
            y = 0;
        }
        l.charts.push_back({page, QRectF(0, y, W, chartH)});
        y += chartH;
    }
    l.pages = page + 1;
    return l;
}

void paintHeading(QPainter& p, const Document& d, const Layout& l) {
    const double W = l.page.width();
    double y = 0;
    p.setPen(Qt::black);
    if (!d.heading.title.empty()) {
        p.setFont(l.title);
        const QFontMetricsF fm(l.title, p.device());
        p.drawText(QPointF(0, y + fm.ascent()), QString::fromStdString(d.heading.title));
        y += fm.height() + kGap * l.u;
    }
    p.setFont(l.field);
    for (std::size_t i = 0; i < d.heading.fields.size(); ++i) {
        const auto& fl = d.heading.fields[i];
        p.setPen(kLabelGrey);
        p.drawText(QRectF(0, y, l.labelW, l.fieldH[i]), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromStdString(fl.label) + ":");
        p.setPen(Qt::black);
        p.drawText(QRectF(l.labelW, y, W - l.labelW, l.fieldH[i]), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QString::fromStdString(fl.value));
        y += l.fieldH[i];
    }
    if (!d.heading.summary.empty()) {
        y += 0.5 * kGap * l.u;
        p.setFont(l.summary);
        // A bad summary prints in the same red as red report lines; any other summary prints
        // green.
        p.setPen(d.heading.summaryBad ? lineColour({"", engine::Colour::Red}) : QColor(0, 0x80, 0));
        p.drawText(QRectF(0, y, W, l.summaryH), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QString::fromStdString(d.heading.summary));
        y += l.summaryH;
    }
    y += kGap * l.u;
    p.setPen(QPen(kRuleGrey, 0.6 * l.u));
    p.drawLine(QPointF(0, y), QPointF(W, y));
}

void paintFooter(QPainter& p, const Document& d, const Layout& l, int page) {
    const double W = l.page.width();
    const QFontMetricsF fm(l.footer, p.device());
    const double base = l.page.height() - fm.descent();
    // The rule sits a gap below bodyBottom, inside the footer band, and the text baseline sits a
    // descent above the page bottom.
    const double ruleY = l.bodyBottom + kGap * l.u;
    p.setPen(QPen(kRuleGrey, 0.6 * l.u));
    p.drawLine(QPointF(0, ruleY), QPointF(W, ruleY));
    p.setFont(l.footer);
    p.setPen(Qt::black);
    const QString number = QStringLiteral("стр. %1 из %2").arg(page + 1).arg(l.pages);
    const double numberW = fm.horizontalAdvance(number);
    p.drawText(QPointF(W - numberW, base), number);
    // The footer text is elided in the middle to fit the width left of the page number, less four
    // gaps.
    const QString what =
        fm.elidedText(QString::fromStdString(d.heading.footer), Qt::ElideMiddle, W - numberW - 4 * kGap * l.u);
    p.drawText(QPointF(0, base), what);
}

QPageLayout a4(QPageLayout::Orientation o) {
    return QPageLayout(QPageSize(QPageSize::A4), o, QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point);
}

}  // namespace

QPageLayout pageLayoutFor(const Document& d) {
    // Reports wider than kUprightWidth characters print landscape.
    return a4(d.text.width() > kUprightWidth ? QPageLayout::Landscape : QPageLayout::Portrait);
}

PageSetting pageSetting(const Document& d, QPagedPaintDevice& device, const PrintFont& f) {
    const Layout l = layOut(d, device, f);
    PageSetting s;
    s.pages = l.pages;
    s.pointSize = l.body.pointSizeF();
    s.advance = metrics(l.body, device).horizontalAdvance(QStringLiteral("0")) / l.u;
    for (int p = 0; p < l.pages; ++p)
        s.firstLine.push_back(p == 0 ? 0 : std::min(d.text.size(), l.firstLines + std::size_t(p - 1) * l.pageLines));
    return s;
}

int paintDocument(const Document& d, QPagedPaintDevice& device, const PrintFont& f) {
    const Layout l = layOut(d, device, f);
    QPainter p;
    // Returns 0 when the painter cannot begin on the device; callers treat fewer than one page as
    // failure.
    if (!p.begin(&device)) return 0;
    QFont bold = l.body;
    bold.setBold(true);
    std::size_t next = 0;
    const std::size_t n = d.text.size();
    std::size_t chart = 0;
    for (int page = 0; page < l.pages; ++page) {
        if (page > 0) device.newPage();
        double top = 0;
        std::size_t room = l.pageLines;
        if (page == 0) {
            paintHeading(p, d, l);
            top = l.headingH;
            room = l.firstLines;
        }
        p.setFont(l.body);
        QColor pen = Qt::black;
        bool isBold = false;
        p.setPen(pen);
        for (std::size_t i = 0; i < room && next < n; ++i, ++next) {
            const QColor c = d.text.colour(next);
            // The pen and font change only when a line's colour or weight differs from the line
            // before.
            if (c != pen) p.setPen(pen = c);
            if (const bool b = d.text.bold(next); b != isBold) p.setFont((isBold = b) ? bold : l.body);
            p.drawText(QPointF(0, top + l.ascent + double(i) * l.lineH), d.text.line(next));
        }
        // chart carries over between pages, so each chart is drawn once, on the page layOut gave
        // it.
        for (; chart < l.charts.size() && l.charts[chart].page == page; ++chart)
            drawChart(p, l.charts[chart].box, d.charts[chart], l.u);
        paintFooter(p, d, l, page);
    }
    p.end();
    return l.pages;
}

PageSetting writePdf(const Document& d, QIODevice& out, const PrintFont& f) {
    QPdfWriter pdf(&out);
    // The resolution and page layout are set before pageSetting, because layOut reads its sizes
    // from the device.
    pdf.setResolution(600);
    pdf.setPageLayout(pageLayoutFor(d));
    pdf.setCreator(QString::fromUtf8(model::kProgramTitle));
    pdf.setTitle(QString::fromStdString(d.heading.title + (d.heading.footer.empty() ? "" : " — " + d.heading.footer)));
    PageSetting setting = pageSetting(d, pdf, f);
    // A painting failure is reported as 0 pages.
    if (paintDocument(d, pdf, f) < 1) setting.pages = 0;
    return setting;
}

bool savePdf(const Document& d, const QString& path, const PrintFont& f, QString* error) {
    QSaveFile file(path);
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    if (writePdf(d, file, f).pages < 1) {
        // Discarding the temporary file leaves any existing file at path untouched.
        file.cancelWriting();
        return fail(QStringLiteral("не удалось построить страницы документа"));
    }
    if (!file.commit()) return fail(file.errorString());
    return true;
}

}  // namespace print
