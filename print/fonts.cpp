#include "print/fonts.h"

#include <QFontDatabase>

namespace print {

QFont sansFont(double pointSize, bool bold) {
    QFont f(QString::fromUtf8(kSansFamily));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

QFont monoFont(const QString& family, double pointSize) {
    QFont f(family.isEmpty() ? QString::fromUtf8(kMonoFamily) : family);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    if (!QFontDatabase::hasFamily(f.family())) f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(pointSize);
    // Advances scale with the size, so a line measured at one size fits at another.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

}  // namespace print
