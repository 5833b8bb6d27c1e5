#pragma once
// Pictures of a chart: on the clipboard and in PNG, SVG or PDF files, always on white so
// they read the same pasted into a document as on screen.
#include <QImage>
#include <QString>

class QCustomPlot;
class QMenu;

namespace ui {

// The chart at its size on screen, or at fallback while it has never been shown.
QImage plotImage(QCustomPlot& plot, QSize fallback = QSize(900, 560));
void copyPlotToClipboard(QCustomPlot& plot);
// Writes the chart to path, the format taken from its suffix (.png, .svg, .pdf). The file is
// replaced only when the whole picture was written; false with the reason in error.
bool savePlot(QCustomPlot& plot, const QString& path, QString* error = nullptr);
// The context menu's commands: copy to the clipboard, save as PNG, SVG or PDF (asking for
// the file, fileStem the suggested name).
void addExportActions(QMenu& menu, QCustomPlot& plot, const QString& fileStem);

}  // namespace ui
