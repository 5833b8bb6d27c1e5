/*
 * Runs the Excel import from the command line. The options are checked and turned into
 * app::ImportSettings. An --into that exists but is not a regular file is refused, and the file
 * that will be written is locked before anything is read. The catalogues and, unless a new network
 * is made, the existing network are opened. The workbook's rows are printed as a preview, then
 * loaded into a copy of the line set through an asker that follows --force. Each line loaded is
 * then printed with its span counts.
 */
#include "cli/import_commands.h"

#include "app/import_load.h"
#include "cli/commands.h"
#include "cli/notes.h"
#include "cli/session.h"
#include "excel/import_read.h"
#include "model/files.h"
#include "model/format.h"
#include "model/output_target.h"

namespace cli {

namespace {

// The question of the window answered from --force.
class OptionAsker : public app::ImportAsker {
public:
    OptionAsker(bool force, std::ostream& err) : force_(force), err_(err) {}
    // The question is printed as a note together with its answer, and the answer is force_, so
    // without --force every question about replacing a file gets "no".
    bool replaceFile(const std::string& question) override {
        printNote(question + (force_ ? " (--force: да)" : " (нет; --force заменяет файл)"), err_);
        return force_;
    }

private:
    bool force_;
    std::ostream& err_;
};

// "%3s" right-aligns the voltage text in three characters, so titles of different voltages line
// up.
std::string lineTitle(const model::TyLine& l) {
    return model::fmt("%3s кВ %s-%s", model::kVoltageText[model::shownUIndex(l.UIndex)], l.NameFrom.c_str(),
                      l.NameTo.c_str());
}

}  // namespace

int cmdImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o(args, {"into", "add-to-line", "voltage", "from", "to", "data"},
              {"one", "two", "new-network", "add-line", "multi", "force"});
    if (o.file().empty()) throw UsageError("import needs a workbook");
    // Comparing the two flags refuses both when both are given and when neither is.
    if (o.has("one") == o.has("two")) throw UsageError("import needs either --one or --two");
    const auto into = o.value("into");
    if (!into || into->empty()) throw UsageError("import needs --into FILE.ksr");
    // Each flag counts as 0 or 1, so exactly one of the three choices must be present.
    const int choices = int(o.has("new-network")) + int(o.has("add-line")) + int(o.has("add-to-line"));
    if (choices != 1) throw UsageError("import needs one of --new-network, --add-line, --add-to-line N");
    if (o.has("multi") && o.has("add-to-line"))
        throw UsageError("--add-to-line cannot take a workbook of several lines (--multi)");

    app::ImportSettings st;
    st.kind = o.has("one") ? excel::ImportKind::OneMeasurement : excel::ImportKind::TwoMeasurements;
    st.choice = o.has("new-network") ? app::ImportChoice::NewNetwork
                : o.has("add-line")  ? app::ImportChoice::AddLine
                                     : app::ImportChoice::AddToLine;
    st.multiLine = o.has("multi");
    st.from = o.value("from").value_or("");
    st.to = o.value("to").value_or("");
    if (auto v = o.value("voltage")) {
        st.voltageIndex = excel::voltageIndex(*v);
        // excel::voltageIndex gives a negative index for text it does not know, and that is turned
        // into a usage error.
        if (*st.voltageIndex < 0) throw UsageError("--voltage must be one of 750 500 330 220 110 35 10 6");
    } else if (st.choice == app::ImportChoice::AddToLine) {
        st.voltageIndex.reset();  // the chosen line keeps its voltage unless one is given
    }
    // For --into nets/north.ksr this gives the stem "north" and the folder "nets"; a bare name
    // gets the folder ".".
    const std::filesystem::path file = *into;
    st.newFileName = file.stem().string();
    st.lineFolder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    st.networkFile = file;

    // --into names the network: a file or a name not yet taken. A device, a FIFO or a folder
    // is refused before the ".ksr" a new network's name gets is added to it.
    {
        std::error_code ec;
        const auto kind = std::filesystem::status(file, ec);
        // Only a path that exists and is not a regular file is refused; a failed status check lets
        // the path through to the steps below.
        if (!ec && std::filesystem::exists(kind) && !std::filesystem::is_regular_file(kind))
            throw model::OutputRefused(*model::outputRefusal(file, {}));
    }
    // A new network is written as folder/stem + ".ksr", so --into nets/north and --into
    // nets/north.ksr both write nets/north.ksr. The other choices write the --into file itself.
    const std::filesystem::path written =
        st.choice == app::ImportChoice::NewNetwork ? st.lineFolder / (st.newFileName + ".ksr") : file;

    // The network file is read, loaded into and written under the line file lock.
    const model::LineFileLock lock(written, model::kBatchLockWait);
    auto session = openCatalogues(o, err);
    app::Session& s = *session;
    const std::filesystem::path workbook = o.file();
    // The workbook is passed as an extra input, so it cannot also be named as the output.
    checkTarget(s, written, std::span(&workbook, 1));
    s.twoPointMethod = st.kind == excel::ImportKind::TwoMeasurements;
    if (st.choice != app::ImportChoice::NewNetwork) {
        // Adding to an existing network needs that file, and a missing one stops here with a plain
        // error instead of a failure inside open.
        if (!std::filesystem::exists(file)) throw std::runtime_error("cannot open " + file.string() + ": no such file");
        s.open(file);
        if (st.choice == app::ImportChoice::AddToLine)
            s.setCurrentLine(o.requiredInteger("add-to-line", 1, std::max(1, s.set.LineCount)));
    }

    const auto reading = excel::readImportWorkbook(o.file(), {st.kind, st.multiLine}, s.cats.conductors);
    if (!reading.ok) {
        for (const auto& m : reading.messages) err << m << "\n";
        return kExitBadInput;
    }
    // Each preview row is printed as its sheet row number followed by its cells, all separated by
    // tabs; rows without a date are marked as skipped.
    for (const auto& row : reading.preview) {
        out << row.sheetRow;
        for (const auto& c : row.cells) out << "\t" << c;
        if (row.skipped) out << "\t(пропущена: нет даты)";
        out << "\n";
    }
    out << reading.countLabel() << "\n" << reading.fileLabel() << "\n";

    OptionAsker asker(o.has("force"), err);
    // The import loads into a copy and writes the file itself; the session takes the result.
    model::LineSet work = s.set;
    const auto outcome = app::loadImport(work, reading.records, st, s.cats.conductors, s.context(), asker);
    if (!outcome.ok) {
        for (const auto& m : outcome.messages) err << m << "\n";
        return kExitBadInput;
    }
    for (const auto& l : outcome.lines)
        out << "линия " << l.line << (l.created ? " (новая)" : "") << ": " << lineTitle(work.line(l.line))
            << ", пролётов " << l.spansBefore << " -> " << l.spans << "\n";
    // Spans whose initial conditions could not be calculated are only noted, and the command still
    // returns kExitOk.
    for (const auto& f : outcome.initialStateFailures) printNote("начальные условия не рассчитаны: пролёт " + f, err);
    out << outcome.resultLabel() << "\n";
    return kExitOk;
}

}  // namespace cli
