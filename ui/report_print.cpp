/*
 * Builds the bar of buttons under a report: print with preview, save to PDF and choose the font,
 * all acting on a document that the callback stored by setDocument makes on demand. clearDocument
 * drops that callback and disables the print and PDF buttons, and each action returns early
 * without it. The preview reuses one QPrinter owned by the bar and paints a snapshot of the
 * document taken when the preview opens, with the report font of that moment. savePdf passes the
 * path through the optional guard before writing, and savePdfAsked remembers in QSettings the
 * folder of the last successful save.
 */
#include "ui/report_print.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include "ui/qt_asker.h"
#include "ui/report_view.h"

namespace ui {

namespace {

// A preview of more pages than this takes long to make and much memory: asked first.
constexpr int kPreviewAskPages = 1000;
// QSettings key of the folder of the last PDF written; it is stored only after a successful write,
// so a failed save does not move the next dialog's starting folder.
const char* const kPdfFolderKey = "report/pdfFolder";

// File names keep to what every file system takes.
QString safeStem(QString s) {
    // Each character that common file systems refuse in a name becomes an underscore; for example
    // "A/B: 1" becomes "A_B_ 1".
    for (QChar& c : s)
        if (QStringLiteral("/\\:*?\"<>|").contains(c)) c = '_';
    // A stem that is empty or only blanks falls back to a fixed default name, so the offered file
    // is not just ".pdf".
    return s.trimmed().isEmpty() ? QStringLiteral("Отчет") : s.trimmed();
}

}  // namespace

print::PrintFont printFont() {
    const QFont f = reportFont();
    // A font sized in pixels reports a point size of -1, so it is printed at 10 points instead.
    return {f.family(), f.pointSizeF() > 0 ? f.pointSizeF() : 10};
}

ReportPrintBar::ReportPrintBar(QWidget* parent) : QWidget(parent) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    print_ = new QPushButton(QStringLiteral("Печать..."));
    print_->setObjectName("BitBtnPrn");
    print_->setToolTip(QStringLiteral("Печать отчета с предварительным просмотром"));
    pdf_ = new QPushButton(QStringLiteral("Сохранить в PDF…"));
    pdf_->setObjectName("BitBtnPdf");
    pdf_->setToolTip(QStringLiteral("Записать отчет, как он печатается, в файл PDF"));
    font_ = new QPushButton(QStringLiteral("Шрифт..."));
    font_->setObjectName("BitBtnFnt");
    font_->setToolTip(QStringLiteral("Моноширинный шрифт отчетов на экране и при печати"));
    lay->addWidget(print_);
    lay->addWidget(pdf_);
    lay->addWidget(font_);
    lay->addStretch();
    // Each button only forwards to a public method, and each of those methods returns early when
    // no document is set.
    connect(print_, &QPushButton::clicked, this, [this] { openPreview(); });
    connect(pdf_, &QPushButton::clicked, this, [this] { savePdfAsked(); });
    connect(font_, &QPushButton::clicked, this, [this] { chooseFont(); });
    // Starts with no document, which disables the print and PDF buttons until setDocument is
    // called.
    clearDocument();
}

// Members are destroyed after this body, and children only later in the QWidget destructor, so
// without this loop an open preview would outlive printer_.
ReportPrintBar::~ReportPrintBar() {
    // An open preview paints on the printer: it goes first.
    qDeleteAll(findChildren<QPrintPreviewDialog*>(Qt::FindDirectChildrenOnly));
}

// Only stores the callback and enables both buttons; the callback runs anew for each preview or
// PDF, never here.
void ReportPrintBar::setDocument(std::function<print::Document()> make, const QString& fileStem) {
    make_ = std::move(make);
    fileStem_ = safeStem(fileStem);
    print_->setEnabled(true);
    pdf_->setEnabled(true);
}

void ReportPrintBar::clearDocument() {
    make_ = nullptr;
    print_->setEnabled(false);
    pdf_->setEnabled(false);
}

// With no document this gives a default-constructed Document instead of failing.
print::Document ReportPrintBar::document() const { return make_ ? make_() : print::Document{}; }

QPrintPreviewDialog* ReportPrintBar::openPreview() {
    if (!make_) return nullptr;
    // The document as it is now, laid out for the printer the dialog shows.
    auto doc = std::make_shared<const print::Document>(make_());
    const print::PrintFont font = printFont();
    // The printer is created on the first preview and kept for later ones, but its page layout and
    // name are reset from each document.
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setPageLayout(print::pageLayoutFor(*doc));
    printer_->setDocName(QString::fromStdString(doc->heading.title));
    // Counting pages lays out the whole document once. For more than 1000 pages, for example 1500,
    // the user is asked first, and any answer but Yes opens nothing and returns null.
    if (const int pages = print::pageCount(*doc, *printer_, font); pages > kPreviewAskPages) {
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Печать"),
            QStringLiteral("Документ займет %1 страниц. Показать его предварительный просмотр?").arg(pages));
        if (answer != QMessageBox::Yes) return nullptr;
    }
    // The dialog is a child of the bar and deletes itself when closed; the destructor deletes any
    // dialog still open.
    auto* dialog = new QPrintPreviewDialog(printer_.get(), this);
    dialog->setObjectName("PrintPreview");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Печать: ") + QString::fromStdString(doc->heading.title));
    // The slot captures the shared snapshot and the font by value, so every repaint (zoom, page
    // setup, printing) draws the same document even if the page has changed since. Its context is
    // the dialog, so the connection ends with it.
    connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
            [doc, font](QPrinter* p) { print::paintDocument(*doc, *p, font); });
    dialog->resize(900, 1000);
    // open() returns at once, so the caller gets the dialog while it is showing.
    dialog->open();
    return dialog;
}

std::optional<QString> ReportPrintBar::savePdf(const QString& path) {
    if (!make_) return QStringLiteral("Нет отчета для записи");
    // The guard sees the path first; its refusal text is returned as the message and nothing is
    // written.
    if (guard_)
        if (auto refused = guard_(pathOf(path))) return qs(*refused);
    QString why;
    // A fresh document is made for the write with the current report font; on failure the reason
    // from print::savePdf goes on a new line under the path.
    if (!print::savePdf(make_(), path, printFont(), &why))
        return QStringLiteral("Не удалось записать файл ") + path + "\n" + why;
    return std::nullopt;
}

void ReportPrintBar::savePdfAsked() {
    if (!make_) return;
    QSettings settings(QStringLiteral("ksr"), QStringLiteral("ksrcalc"));
    QString folder = settings.value(kPdfFolderKey).toString();
    // The dialog starts in the last folder a PDF was saved to, or in the Documents folder the
    // first time, and offers the stem as the file name.
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить в PDF"), folder + "/" + fileStem_ + ".pdf",
                                     QStringLiteral("Документ PDF (*.pdf)"));
    if (path.isEmpty()) return;
    // A name typed without the extension gets ".pdf"; "Report.PDF" is kept as it is, because the
    // check ignores case.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += ".pdf";
    // A failed or refused save shows its message and leaves the remembered folder unchanged.
    if (auto why = savePdf(path)) {
        QMessageBox::warning(this, QStringLiteral("Ошибка"), *why);
        return;
    }
    settings.setValue(kPdfFolderKey, QFileInfo(path).absolutePath());
}

void ReportPrintBar::chooseFont() {
    bool ok = false;
    const QFont f =
        QFontDialog::getFont(&ok, reportFont(), this, QStringLiteral("Шрифт отчетов"), QFontDialog::MonospacedFonts);
    // A cancelled dialog changes nothing. A picked font that setReportFont refuses only brings the
    // warning, and the old font stays.
    if (ok && !setReportFont(f))
        QMessageBox::warning(
            this, QStringLiteral("Шрифт"),
            QStringLiteral("Отчеты показываются моноширинным шрифтом, чтобы столбцы таблиц совпадали"));
}

}  // namespace ui
