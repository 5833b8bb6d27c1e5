// The printed documents of the reports, read back from their PDF with poppler's tools: every
// report line where the page setting puts it, the heading on the first page and the foot on
// every page, the line table across the page, red rows and the verdict in colour, and the
// pictures as vector graphics.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/calculations.h"
#include "app/report_heading.h"
#include "app/session.h"
#include "built_files.h"
#include "print/document.h"
#include "print/printer.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

const app::Stamp kStamp{"14.07.2025 10:31", "dispatcher"};

// The demo network with the shipped catalogues, line 1 current.
struct Demo {
    testutil::TempDir data;
    app::Session s{data.path, data.path};
    Demo() {
        testutil::copyCatalogues(data.path);
        s.loadCatalogues();
        s.open(testutil::demoFile());
        s.setCurrentLine(1);
    }
    print::Document span(int k) {
        s.setCurrentSpan(k);
        app::FixedAsker yes(app::Answer::Yes);
        auto r = app::calculateSpan(s, yes);
        if (!r.report) throw std::runtime_error("no span report");
        return print::spanDocument(app::spanReportHeading(s, kStamp), *r.report);
    }
    print::Document line() {
        app::FixedAsker yes(app::Answer::Yes);
        app::InPlaceWorker worker;
        auto r = app::calculateLine(s, yes, worker);
        if (!r.report) throw std::runtime_error("no line report");
        return print::lineDocument(app::lineReportHeading(s, *r.report, kStamp), r.report->report,
                                   print::linePlotsData(*app::currentLine(s), *r.report));
    }
    // The demo's twelve spans over and over, numbered on, up to count spans.
    void lengthen(int count) {
        s.editLine("test", 1, [count](model::TyLine& line) {
            line.Spans.resize(std::size_t(count) + 1);
            for (int k = 13; k <= count; ++k) {
                line.Spans[std::size_t(k)] = line.Spans[std::size_t((k - 1) % 12 + 1)];
                line.Spans[std::size_t(k)].Nop1 = std::to_string(40 + k);
                line.Spans[std::size_t(k)].Nop2 = std::to_string(41 + k);
            }
            line.SpanCount = count;
        });
    }
};

std::string output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(command.c_str(), "r"), ::pclose);
    if (!p) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p.get())) > 0;) out.append(buf, n);
    return out;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::vector<std::string> split(const std::string& s, char at) {
    std::vector<std::string> out;
    std::size_t b = 0;
    for (std::size_t e; (e = s.find(at, b)) != std::string::npos; b = e + 1) out.push_back(s.substr(b, e - b));
    out.push_back(s.substr(b));
    return out;
}

std::string rstrip(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string strip(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : rstrip(s.substr(b));
}

std::size_t leading(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? s.size() : b;
}

void dropTrailingBlanks(std::vector<std::string>& lines) {
    while (!lines.empty() && strip(lines.back()).empty()) lines.pop_back();
}

struct Printed {
    fs::path file;
    print::PageSetting setting;
};

Printed printTo(const print::Document& d, const fs::path& file) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    Printed p{file, print::writePdf(d, buf, print::PrintFont{})};
    std::ofstream(file, std::ios::binary).write(buf.data().constData(), buf.data().size());
    return p;
}

// The text of each page, its characters in the columns of the report's monospace font.
std::vector<std::vector<std::string>> pagesOf(const Printed& p) {
    const std::string text =
        output("pdftotext -layout -fixed " + std::to_string(p.setting.advance) + " " + quoted(p.file) + " - 2>&1");
    std::vector<std::vector<std::string>> pages;
    for (const auto& page : split(text, '\f')) pages.push_back(split(page, '\n'));
    if (!pages.empty() && pages.back().size() == 1 && pages.back()[0].empty()) pages.pop_back();
    return pages;
}

// Every report line is on its page, in its columns; the heading leads the first page and the
// foot closes every page.
void expectReportLines(const print::Document& d, const Printed& p) {
    const auto& st = p.setting;
    const auto pages = pagesOf(p);
    ASSERT_EQ(int(pages.size()), st.pages) << p.file;
    ASSERT_EQ(int(st.firstLine.size()), st.pages);
    const std::size_t n = d.text.size();
    long offset = -1;
    for (int k = 0; k < st.pages; ++k) {
        std::vector<std::string> lines = pages[std::size_t(k)];
        const std::string number = "стр. " + std::to_string(k + 1) + " из " + std::to_string(st.pages);
        auto foot = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.find(number) != std::string::npos; });
        ASSERT_NE(foot, lines.end()) << "page " << k + 1 << " has no \"" << number << "\"";
        // The file and the line beside the number, or just above it where the two do not line up.
        auto what = foot;
        if (what->find(d.heading.footer) == std::string::npos && what != lines.begin()) --what;
        EXPECT_NE(what->find(d.heading.footer), std::string::npos) << *what;
        lines.erase(what, lines.end());
        dropTrailingBlanks(lines);

        const std::size_t a = st.firstLine[std::size_t(k)];
        const std::size_t b = k + 1 < st.pages ? st.firstLine[std::size_t(k) + 1] : n;
        std::vector<std::string> expected;
        for (std::size_t i = a; i < b; ++i) expected.push_back(rstrip(d.text.line(i).toStdString()));
        dropTrailingBlanks(expected);
        if (expected.empty()) continue;
        if (k == 0) {
            // The heading, then the report.
            auto first = std::find_if(lines.begin(), lines.end(),
                                      [&](const std::string& l) { return strip(l) == strip(expected[0]); });
            ASSERT_NE(first, lines.end()) << "the report does not start on page 1";
            std::string heading;
            for (auto it = lines.begin(); it != first; ++it) heading += *it + "\n";
            EXPECT_NE(heading.find(d.heading.title), std::string::npos) << heading;
            for (const auto& f : d.heading.fields)
                EXPECT_NE(heading.find(f.label + ":"), std::string::npos) << f.label << "\n" << heading;
            lines.erase(lines.begin(), first);
        }
        if (offset < 0) offset = long(leading(lines[0])) - long(leading(expected[0]));
        ASSERT_GE(offset, 0);
        ASSERT_GE(lines.size(), expected.size()) << "page " << k + 1;
        // A page the text fills holds nothing else; after the text may come the pictures.
        if (b < n) {
            EXPECT_EQ(lines.size(), expected.size()) << "page " << k + 1;
        }
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::string& got = lines[i];
            ASSERT_TRUE(got.size() >= std::size_t(offset) || expected[i].empty()) << got;
            EXPECT_EQ(got.substr(0, std::min(got.size(), std::size_t(offset))).find_first_not_of(' '),
                      std::string::npos)
                << got;
            EXPECT_EQ(rstrip(got.size() > std::size_t(offset) ? got.substr(std::size_t(offset)) : ""), expected[i])
                << "page " << k + 1 << ", report line " << a + i + 1;
        }
    }
}

// poppler-utils, which scripts/setup.sh installs; the tests that read a PDF back are skipped
// where it is missing.
bool havePoppler() {
    return output("for t in pdftotext pdftoppm pdfimages; do command -v $t >/dev/null || echo $t; done").empty();
}
#define SKIP_WITHOUT_POPPLER() \
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils (pdftotext, pdftoppm, pdfimages) is not installed"

QImage firstPage(const Printed& p) {
    const fs::path prefix = p.file.parent_path() / (p.file.stem().string() + "-page");
    output("pdftoppm -r 40 -f 1 -l 1 -png -singlefile " + quoted(p.file) + " " + quoted(prefix));
    return QImage(QString::fromStdString(prefix.string() + ".png"));
}

// Pixels clearly red and clearly green.
std::pair<int, int> redAndGreen(const QImage& img) {
    int red = 0, green = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 70 && c.blue() < 70;
            green += c.green() > 90 && c.red() < 60 && c.blue() < 60;
        }
    return {red, green};
}

}  // namespace

TEST(PrintedReports, HoldTheReportLinesWhereThePagesPutThem) {
    SKIP_WITHOUT_POPPLER();
    testutil::TempDir out;
    Demo d;
    struct Case {
        const char* name;
        print::Document doc;
        QPageLayout::Orientation orientation;
        std::size_t charts;
    };
    std::vector<Case> cases;
    cases.push_back({"span-obstacle", d.span(4), QPageLayout::Portrait, 1});
    cases.push_back({"span-plain", d.span(1), QPageLayout::Portrait, 1});
    cases.push_back({"line", d.line(), QPageLayout::Landscape, 1});
    {
        app::InPlaceWorker worker;
        auto t = app::permissibleTemperatures(d.s, worker, true, out.path / "ksrras.txt");
        ASSERT_TRUE(t.report);
        cases.push_back({"temp", print::textDocument(app::tempReportHeading(d.s, true, kStamp), *t.report),
                         QPageLayout::Portrait, 0});
        const engine::SeriesSettings k{3, 2, 3, 10, 2, 100};
        auto series = app::calculationSeries(d.s, k, out.path / "111.txt", worker);
        cases.push_back({"series", print::studyDocument(app::seriesHeading(d.s, k, kStamp), series.bytes),
                         QPageLayout::Portrait, 0});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(print::pageLayoutFor(c.doc).orientation(), c.orientation);
        EXPECT_EQ(c.doc.charts.size(), c.charts);
        const Printed p = printTo(c.doc, out.path / (std::string(c.name) + ".pdf"));
        expectReportLines(c.doc, p);
        // The text at the size chosen unless its widest line needs less.
        if (c.orientation == QPageLayout::Portrait) {
            EXPECT_NEAR(p.setting.pointSize, 10, 1e-6);
        }
        // Pictures as vector graphics: no image in the file.
        const auto images = split(output("pdfimages -list " + quoted(p.file)), '\n');
        EXPECT_LE(images.size(), 3u) << output("pdfimages -list " + quoted(p.file));
    }
}

TEST(PrintedReports, PageCountGrowsWithTheReportAndTheTableIsNeverCut) {
    SKIP_WITHOUT_POPPLER();
    testutil::TempDir out;
    Demo d;
    const Printed twelve = printTo(d.line(), out.path / "twelve.pdf");
    d.lengthen(2550);
    const print::Document doc = d.line();
    ASSERT_GT(doc.text.size(), 2 * std::size_t(2550));  // a row and a rule for every span and obstacle
    const Printed big = printTo(doc, out.path / "big.pdf");
    EXPECT_GT(big.setting.pages, 100);
    EXPECT_GT(big.setting.pages, twelve.setting.pages);
    // The same size of text: the rows fit across the page, however many there are.
    EXPECT_EQ(big.setting.pointSize, twelve.setting.pointSize);
    EXPECT_LT(big.setting.pointSize, 10);
    expectReportLines(doc, big);
}

TEST(PrintedReports, RedRowsRedAndTheVerdictInItsColour) {
    SKIP_WITHOUT_POPPLER();
    testutil::TempDir out;
    Demo d;
    // Only the text: the span view's red arrows stay out of the picture.
    auto textOnly = [](print::Document doc) {
        doc.charts.clear();
        return doc;
    };
    const auto fine = redAndGreen(firstPage(printTo(textOnly(d.span(4)), out.path / "fine.pdf")));
    EXPECT_EQ(fine.first, 0);
    EXPECT_GT(fine.second, 0);  // "МОЖНО"
    // A design current that heats the conductor past its maximum: the current row and the verdict red.
    d.s.editSpan("test", 1, 4, [](model::TySpan& s) { s.Iv = 2000; });
    const auto hot = redAndGreen(firstPage(printTo(textOnly(d.span(4)), out.path / "hot.pdf")));
    EXPECT_GT(hot.first, 0);
    EXPECT_EQ(hot.second, 0);
}

TEST(PrintedReports, AFailedWriteLeavesTheFileAsItWas) {
    testutil::TempDir out;
    Demo d;
    const print::Document doc = d.span(4);
    const fs::path file = out.path / "report.pdf";
    QString why;
    ASSERT_TRUE(print::savePdf(doc, QString::fromStdString(file.string()), {}, &why)) << why.toStdString();
    const auto size = fs::file_size(file);
    EXPECT_FALSE(print::savePdf(doc, QString::fromStdString((out.path / "missing" / "report.pdf").string()), {}, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(fs::exists(out.path / "missing"));
    // A folder in the way: refused, nothing left beside it.
    fs::create_directory(out.path / "folder.pdf");
    EXPECT_FALSE(print::savePdf(doc, QString::fromStdString((out.path / "folder.pdf").string()), {}, &why));
    EXPECT_EQ(fs::file_size(file), size);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(out.path)) ++files;
    EXPECT_EQ(files, 2);
}

int main(int argc, char** argv) {
    // Fonts and painting need a Qt application; there is no display.
    char platform[] = "-platform", offscreen[] = "offscreen";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, {platform, offscreen});
    int qtArgc = int(args.size());
    QGuiApplication app(qtArgc, args.data());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
