#pragma once
// Pictures of a chart: on the clipboard and in PNG, SVG or PDF files, always on white so
// they read the same pasted into a document as on screen.
#include <QImage>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QCustomPlot;
class QMenu;

namespace ui {

// The chart at its size on screen, or at fallback while it has never been shown.
QImage plotImage(QCustomPlot& plot, QSize fallback = QSize(900, 560));
void copyPlotToClipboard(QCustomPlot& plot);
// Writes the chart to path, the format taken from its suffix (.png, .svg, .pdf). The file is
// replaced only when the whole picture was written; false with the reason in error.
bool savePlot(QCustomPlot& plot, const QString& path, QString* error = nullptr);
// Why a file may not be written (it is one the program reads); nullopt when it may.
using OutputGuard = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// The context menu's commands: copy to the clipboard, save as PNG, SVG or PDF (asking for
// the file, fileStem the suggested name; a file guard refuses is not written).
void addExportActions(QMenu& menu, QCustomPlot& plot, const QString& fileStem, const OutputGuard& guard = {});

}  // namespace ui
