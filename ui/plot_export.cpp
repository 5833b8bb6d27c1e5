/*
 * Renders a QCustomPlot for the clipboard and for PNG, SVG or PDF files. plotImage draws a raster
 * image on white, and paintVector draws vector output for SVG and PDF. savePlot chooses the output
 * by the file's suffix and writes through QSaveFile, so a failed save leaves any existing file as
 * it was. addExportActions adds the copy and save entries to a menu. Each save entry asks for a
 * path, adds a missing suffix and lets the output guard refuse the path before savePlot runs.
 */
#include "ui/plot_export.h"

#include <qcustomplot.h>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace ui {

namespace {

// A chart smaller than 100×80 or hidden counts as unsized. A chart on a hidden tab is saved at
// savePlot's fallback of 900×560.
QSize exportSize(const QCustomPlot& plot, QSize fallback) {
    // A chart on a page not shown has no size of its own yet: it is drawn at the fallback.
    return plot.isVisible() && plot.width() >= 100 && plot.height() >= 80 ? plot.size() : fallback;
}

void paintVector(QCustomPlot& plot, QPaintDevice& device, QSize size) {
    QCPPainter painter(&device);
    // Vector mode without cached pixmaps keeps the curves and text as shapes in SVG and PDF.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    // Both formats are transparent by default; the white fill matches the raster image.
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    plot.toPainter(&painter, size.width(), size.height());
}

}  // namespace

QImage plotImage(QCustomPlot& plot, QSize fallback) {
    const QSize size = exportSize(plot, fallback);
    // A format with no alpha channel, filled white, so the clipboard image has no transparent
    // areas.
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QCPPainter painter(&img);
    plot.toPainter(&painter, size.width(), size.height());
    // Painting is finished before the image is handed back.
    painter.end();
    return img;
}

void copyPlotToClipboard(QCustomPlot& plot) { QApplication::clipboard()->setImage(plotImage(plot)); }

bool savePlot(QCustomPlot& plot, const QString& path, QString* error) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QSize size = exportSize(plot, QSize(900, 560));
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // The suffix is checked before the file is opened, so an unsupported name never touches the
    // disk.
    if (suffix != "png" && suffix != "svg" && suffix != "pdf")
        return fail(QStringLiteral("Рисунок сохраняется в файлы PNG, SVG или PDF"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    if (suffix == "png") {
        if (!plotImage(plot).save(&file, "PNG")) return fail(file.errorString());
    } else if (suffix == "svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        // A view box equal to the size makes one SVG unit one chart pixel.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        paintVector(plot, svg, size);
    } else {
        // One point per screen pixel: the page is the chart as it looks.
        QPdfWriter pdf(&file);
        pdf.setResolution(72);
        // A 900×560 chart gives a 900×560-point page with no margins.
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF()));
        paintVector(plot, pdf, size);
    }
    // QSaveFile replaces the target only here; an earlier return discards the partial output.
    if (!file.commit()) return fail(file.errorString());
    return true;
}

void addExportActions(QMenu& menu, QCustomPlot& plot, const QString& fileStem, const OutputGuard& guard) {
    // Passing p as the context ties each action's handler to the plot's lifetime.
    QCustomPlot* p = &plot;
    menu.addAction(QStringLiteral("Копировать в буфер"), p, [p] { copyPlotToClipboard(*p); });
    const struct {
        const char* caption;
        const char* suffix;
        const char* filter;
    } formats[] = {{"Сохранить как PNG...", "png", "Рисунок PNG (*.png)"},
                   {"Сохранить как SVG...", "svg", "Рисунок SVG (*.svg)"},
                   {"Сохранить как PDF...", "pdf", "Документ PDF (*.pdf)"}};
    for (const auto& f : formats) {
        const QString suffix = f.suffix, filter = QString::fromUtf8(f.filter);
        // Everything is captured by value, because the handler runs long after this function has
        // returned.
        menu.addAction(QString::fromUtf8(f.caption), p, [p, suffix, filter, fileStem, guard] {
            QString path =
                QFileDialog::getSaveFileName(p, QStringLiteral("Сохранить рисунок"), fileStem + "." + suffix, filter);
            if (path.isEmpty()) return;
            // A name typed without a suffix gets the menu entry's suffix. Another suffix stays,
            // and savePlot refuses it if it is not PNG, SVG or PDF.
            if (QFileInfo(path).suffix().isEmpty()) path += "." + suffix;
            // With no guard set, every path is allowed; a refusal is shown and nothing is written.
            if (auto refused = guard ? guard(path.toStdString()) : std::nullopt) {
                QMessageBox::warning(p, QStringLiteral("Ошибка"), QString::fromStdString(*refused));
                return;
            }
            QString why;
            if (!savePlot(*p, path, &why))
                QMessageBox::warning(p, QStringLiteral("Ошибка"),
                                     QStringLiteral("Не удалось сохранить рисунок в файл ") + path + "\n" + why);
        });
    }
}

}  // namespace ui
