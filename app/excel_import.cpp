#include "app/excel_import.h"

#include <optional>

#include "app/file_commands.h"
#include "model/files.h"

namespace app {

excel::ImportReading readImport(const Session& s, Worker& worker, const std::filesystem::path& workbook,
                                excel::ImportKind kind, bool multiLine) {
    // The catalogue window may edit the catalogue while the worker reads.
    const catalogs::ConductorCatalog conductors = s.cats.conductors;
    excel::ImportReading reading;
    worker.run([&](engine::Progress&) {
        reading = excel::readImportWorkbook(workbook, {kind, multiLine}, conductors);
    });
    return reading;
}

void showReadingMessages(const excel::ImportReading& reading, Asker& asker) {
    if (reading.ok || reading.messages.empty()) return;
    std::string text;
    for (const auto& m : reading.messages) text += (text.empty() ? "" : "\n") + m;
    asker.ask(text, Box::Custom, Buttons::Ok);
}

std::filesystem::path importFolder(const Session& s) {
    const std::filesystem::path folder = s.lineFolder();
    std::error_code ec;
    if (!folder.empty() && std::filesystem::is_directory(folder, ec)) return folder;
    return s.dataFolder;
}

namespace {

// The replacement question was asked before the worker started; the loading gets the answer.
class PreAnswered : public ImportAsker {
public:
    explicit PreAnswered(bool replace) : replace_(replace) {}
    bool replaceFile(const std::string&) override { return replace_; }

private:
    bool replace_;
};

}  // namespace

ImportCommand confirmImport(Session& s, Asker& asker, Worker& worker,
                            const std::vector<excel::TyDataImportExcel>& records, ImportSettings st) {
    ImportCommand out;
    // The import computes the initial state of every span it loads from the catalogues.
    if (auto blocked = s.calculationBlocked()) {
        asker.tell(*blocked, Box::Error);
        return out;
    }
    if (auto msg = checkLineEnds(s.set, st); !msg.empty()) {
        asker.tell(msg);
        return out;
    }
    const bool newNetwork = st.choice == ImportChoice::NewNetwork;
    bool replace = false;
    if (newNetwork) {
        // The open network is replaced: its unsaved changes are offered for saving first.
        if (!settleUnsavedChanges(s, asker)) return out;
        st.lineFolder = importFolder(s);
        const auto file = st.lineFolder / (st.newFileName + ".ksr");
        std::error_code ec;
        if (!st.newFileName.empty() && std::filesystem::exists(file, ec)) {
            if (asker.ask(replaceFileQuestion(file), Box::Confirmation, Buttons::YesNo) != Answer::Yes) return out;
            replace = true;
        }
    } else {
        st.networkFile = s.openFile();
        // The import writes the open network with its new spans over the file.
        if (s.changedOnDisk() &&
            asker.ask(changedOnDiskQuestion(s.openFile()), Box::Confirmation, Buttons::YesNo) != Answer::Yes)
            return out;
    }

    // The worker loads into its own network; the session's is replaced only on success.
    model::LineSet work;
    if (newNetwork) {
        work.NewSpanConductor = s.set.NewSpanConductor;
        work.Now = s.set.Now;
    } else {
        work = s.set;
    }
    const catalogs::ConductorCatalog conductors = s.cats.conductors;
    engine::CalcContext ctx = s.context();
    ctx.twoPointMethod = st.kind == excel::ImportKind::TwoMeasurements;
    PreAnswered answer(replace);
    // Held while the network file is written; a folder that cannot be opened is the
    // import's own message to give.
    std::optional<model::LineFileLock> lock;
    try {
        lock.emplace(newNetwork ? st.lineFolder / "network.ksr" : st.networkFile, model::kWindowLockWait);
    } catch (const model::FileBusy& e) {
        asker.tell(e.what(), Box::Error);
        return out;
    } catch (const model::FileError&) {
    }
    const bool finished = worker.run(
        [&](engine::Progress& p) { out.outcome = loadImport(work, records, st, conductors, ctx, answer, &p); });
    if (!out.outcome.ok) {
        out.result = ImportConfirm::Failed;
        // A cancel asked for needs no message.
        if (finished)
            for (const auto& m : out.outcome.messages) asker.tell(m);
        return out;
    }

    const auto& file = out.outcome.file;
    if (newNetwork) {
        try {
            s.open(file);  // as the main window opens a file: conductors refreshed, line 1 current
        } catch (const std::exception&) {
            s.adopt(std::move(work.Lines), file);
        }
        if (st.lineFolder != s.lineFolder()) s.folder.LineFolder = st.lineFolder.string();
    } else {
        // One command: an undo restores the network as it was before the import (the file
        // keeps what the import wrote; undo never touches files).
        s.editLines(kImportCommandName, 1, s.set.LineCount, [&](model::LineSet& live) {
            live.Lines = std::move(work.Lines);
            live.LineCount = work.LineCount;
            live.CurLine = work.CurLine;
            live.CurSpan = work.CurSpan;
        });
        s.networkWritten(file);  // the file is what the import wrote
    }
    rescanLineFolder(s);
    out.result = ImportConfirm::Loaded;
    return out;
}

}  // namespace app
