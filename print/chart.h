#pragma once
// A chart as vector graphics on any painter: the span view and the plots of a line, each with
// a title that says what it shows. The printed documents draw them here; the window's own
// charts share their names and colours.
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/curves.h"
#include "engine/span_view.h"

class QPainter;

namespace print {

// The plots of a line: series names and colours, the same on screen and on paper.
inline constexpr const char* kLongTermName = "Длительно допустимый ток Iдд";
inline constexpr const char* kMaximumName = "Максимально допустимый ток Iмд";
inline constexpr const char* kClearanceName = "Допустимый ток по габариту Iгаб";
inline constexpr const char* kDesignName = "Расчетный ток";
inline constexpr const char* kSpanLimitName = "Ограничивающий ток пролета";
inline constexpr const char* kSpanViolationName = "Пролет с нарушением";
inline constexpr const char* kAirTempAxis = "Температура воздуха, °С";
inline constexpr const char* kCurrentAxis = "Ток, А";
inline constexpr const char* kSpanAxis = "Пролет";
inline constexpr const char* kDistanceAxis = "Расстояние от опоры, м";
inline constexpr const char* kHeightAxis = "Высота, м";
// The line report's value of a current that nothing limits: no point of a plot.
inline constexpr double kNoLimit = 100000;
// Air temperatures of the currents plot, °C, with room for the end markers.
inline constexpr double kTempFrom = -22.5, kTempTo = 47.5;
inline const QColor kLongTermColour(0x1f, 0x5f, 0xbf), kMaximumColour(0xa0, 0x30, 0x10),
    kClearanceColour(0x20, 0x80, 0x30), kViolationColour(0xd0, 0, 0), kDesignColour(0x60, 0x60, 0x60);
// The span view.
inline const QColor kMaroon(0x80, 0, 0), kGroundGreen(0, 0x80, 0), kArrowRed(0xD0, 0, 0);
// The unit of the span view's value labels.
inline constexpr const char* kMetres = " м";

struct Series {
    enum class Kind {
        Line,    // joined points
        Points,  // markers only
        Steps,   // a level across each whole x (the design current of every span)
        Arrow    // from the first point to the second, heads at both ends
    };
    enum class Marker { None, Circle, Square, Triangle, Disc };
    Kind kind = Kind::Line;
    std::vector<QPointF> points;
    QColor colour = Qt::black;
    double width = 1;  // pt
    Qt::PenStyle style = Qt::SolidLine;
    Marker marker = Marker::None;
    QString name;  // in the legend when not empty
};

// A value written at a point of the chart, boxed; labels that would cover one another move
// apart, and every label stays inside the plot.
struct ValueLabel {
    QPointF at;
    QString text;
};

struct Chart {
    QString title, xLabel, yLabel;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    std::vector<Series> series;
    std::vector<ValueLabel> labels;
    QStringList xNames;  // names of x = 1, 2, … in place of numbers
    double xStep = 0;    // a fixed step of the x ticks; 0: chosen to fit
    bool rightAxis = false;
    Qt::Alignment legend = {};  // the corner of the legend; none: no legend
};

// Draws the chart into box; sizes are given in pt, pxPerPt of the painter's device.
void drawChart(QPainter& p, const QRectF& box, const Chart& c, double pxPerPt);

// The span view with its value labels in metres.
Chart spanViewChart(const engine::SpanView& v, const QString& title);
// The line's permissible currents against air temperature, and the design current.
Chart currentsChart(const std::vector<app::CurvePoint>& points, double designCurrent, const QString& title);
// The limiting current of every span, the spans that break a limit in red.
Chart spansChart(const std::vector<app::SpanLimit>& spans, const QString& title);

}  // namespace print
