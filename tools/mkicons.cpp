// Renders an SVG icon into the PNG sizes of the hicolor icon theme:
//   mkicons ICON.svg OUTDIR NAME SIZE...   writes OUTDIR/SIZExSIZE/NAME.png
// Desktops that cannot draw SVG take the PNG nearest the size they need.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: mkicons ICON.svg OUTDIR NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "mkicons: %s is not a readable SVG\n", argv[1]);
        return 1;
    }
    for (int i = 4; i < argc; ++i) {
        const int size = std::stoi(argv[i]);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        const auto folder = std::filesystem::path(argv[2]) / (std::to_string(size) + "x" + std::to_string(size));
        std::filesystem::create_directories(folder);
        const auto file = folder / (std::string(argv[3]) + ".png");
        if (!image.save(QString::fromStdString(file.string()), "PNG")) {
            std::fprintf(stderr, "mkicons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
