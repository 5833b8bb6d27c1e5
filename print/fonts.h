#pragma once
// The fonts of the printed documents: a sans-serif one for headings, pictures and the foot
// of the page, and a monospace one for the report text, whose columns must line up.
#include <QFont>
#include <QString>

namespace print {

inline constexpr const char* kMonoFamily = "DejaVu Sans Mono";
inline constexpr const char* kSansFamily = "DejaVu Sans";
inline constexpr double kReportPointSize = 10;

QFont sansFont(double pointSize, bool bold = false);
// The report text's font: family when given, else the monospace family above (the system's
// fixed font when neither is installed).
QFont monoFont(const QString& family, double pointSize);

}  // namespace print
