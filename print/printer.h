#pragma once
// Pages of a document on a printer or into a PDF: the heading block on the first page, the
// report text in a monospace font small enough for its widest line (a table is never cut),
// the pictures after it, and "стр. N из M" with the file and the line at every page's foot.
#include <QPageLayout>
#include <QString>
#include <vector>

#include "print/document.h"

class QIODevice;
class QPagedPaintDevice;

namespace print {

// The report font chosen: the text is printed at this size, or smaller where its widest
// line would not fit the page.
struct PrintFont {
    QString family;  // empty: the default monospace family
    double pointSize = 10;
};

// Reports wider than this print across the page (the 148-character line table does).
inline constexpr std::size_t kUprightWidth = 100;

// A4 with 15 mm margins, upright or across as the document's widest line needs.
QPageLayout pageLayoutFor(const Document& d);

// How the document is set on device as its page layout stands.
struct PageSetting {
    int pages = 0;
    double pointSize = 0;  // of the report text
    double advance = 0;    // of one character of it, pt
    // The first report line of each page; a page's lines end where the next page's begin.
    std::vector<std::size_t> firstLine;
};
PageSetting pageSetting(const Document& d, QPagedPaintDevice& device, const PrintFont& f);
inline int pageCount(const Document& d, QPagedPaintDevice& device, const PrintFont& f) {
    return pageSetting(d, device, f).pages;
}
// Paints the document on device, page by page; the number of pages.
int paintDocument(const Document& d, QPagedPaintDevice& device, const PrintFont& f);

// The document as PDF into out, which is open for writing; how it was set (no pages when
// it could not be painted).
PageSetting writePdf(const Document& d, QIODevice& out, const PrintFont& f);
// The document as a PDF file, replaced only when the whole document was written; false with
// the reason in error.
bool savePdf(const Document& d, const QString& path, const PrintFont& f, QString* error = nullptr);

}  // namespace print
