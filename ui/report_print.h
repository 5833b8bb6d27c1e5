#pragma once
// The buttons under a report: "Печать..." opens the print dialog with a preview, "Сохранить в
// PDF…" writes the same document into a file, "Шрифт..." chooses the report font. The
// document is made when it is printed, so it holds what the page shows at that moment.
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "print/document.h"
#include "print/printer.h"
#include "ui/plot_export.h"

class QPrinter;
class QPrintPreviewDialog;
class QPushButton;

namespace ui {

// The report font as the printed documents take it.
print::PrintFont printFont();

class ReportPrintBar : public QWidget {
    Q_OBJECT
public:
    explicit ReportPrintBar(QWidget* parent = nullptr);
    ~ReportPrintBar() override;

    // What is printed, and the name a PDF of it is offered under; without it the print
    // buttons are disabled.
    void setDocument(std::function<print::Document()> make, const QString& fileStem);
    void clearDocument();
    bool hasDocument() const { return bool(make_); }
    print::Document document() const;
    void setOutputGuard(OutputGuard guard) { guard_ = std::move(guard); }

    // "Печать...": the preview dialog, opened over the window (it deletes itself when closed).
    QPrintPreviewDialog* openPreview();
    // The document into a PDF file at path: what stopped it, or none when it was written. A
    // file the window reads is refused, and a failed write leaves the file as it was.
    std::optional<QString> savePdf(const QString& path);
    // "Сохранить в PDF…": asks for the file, writes it and says what went wrong.
    void savePdfAsked();
    // "Шрифт...": a monospace font from the font dialog.
    void chooseFont();

    QPushButton* printButton() const { return print_; }
    QPushButton* pdfButton() const { return pdf_; }
    QPushButton* fontButton() const { return font_; }

private:
    std::function<print::Document()> make_;
    QString fileStem_;
    OutputGuard guard_;
    std::unique_ptr<QPrinter> printer_;
    QPushButton *print_ = nullptr, *pdf_ = nullptr, *font_ = nullptr;
};

}  // namespace ui
