// Writes a network for the reading benchmarks: LINES lines of SPANS spans each, the spans
// taken in turn from line 1 of a real line file (so they are sound and their conductors are
// in the catalogue).
//   ksr_make_network SOURCE.ksr OUT.ksr LINES SPANS
#include <iostream>
#include <string>

#include "model/line_file.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: ksr_make_network SOURCE.ksr OUT.ksr LINES SPANS\n";
        return 2;
    }
    try {
        const auto source = model::ReadLineFile(argv[1]);
        if (source.size() < 2) throw std::runtime_error("the source has no line");
        const int lines = std::stoi(argv[3]), spans = std::stoi(argv[4]);
        model::LineSet set;
        for (int l = 1; l <= lines; ++l) {
            model::TyLine line = source[1];
            line.NameTo = "ПС " + std::to_string(l);
            line.SpanCount = spans;
            line.Spans.resize(std::size_t(spans) + 1);
            for (int k = 1; k <= spans; ++k)
                line.Spans[std::size_t(k)] = source[1].Spans[std::size_t((k - 1) % source[1].SpanCount + 1)];
            set.Lines.push_back(std::move(line));
        }
        set.LineCount = lines;
        model::WriteLineFile(argv[2], set);
    } catch (const std::exception& e) {
        std::cerr << "ksr_make_network: " << e.what() << "\n";
        return 2;
    }
    return 0;
}
