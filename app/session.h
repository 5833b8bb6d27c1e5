#pragma once
// The working data of the program: configuration, folder file, catalogues, the line set
// and the open file, with whether it has unsaved changes. The window and the batch tool
// each hold one Session; every command works on it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/history.h"
#include "catalogs/catalogues.h"
#include "engine/context.h"
#include "model/config.h"
#include "model/files.h"
#include "model/line_set.h"
#include "model/span_updates.h"

namespace app {

struct BatchLoad;
class Session;
BatchLoad openBatchSession(Session& s, const std::filesystem::path& lineFile, int rulesEdition);
BatchLoad openBatchCatalogues(Session& s, int rulesEdition);

class Session {
public:
    // programFolder: where the reference files were installed; dataFolder: where settings
    // and catalogues are read and written.
    Session(std::filesystem::path programFolder, std::filesystem::path dataFolder);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::filesystem::path programFolder, dataFolder;
    // FileName is the file remembered for the next start (written to ksr.cfg at exit); the
    // file the network came from is openFile().
    model::Config config;
    model::FolderFile folder;           // LineFolder as stored (may be relative), FileIndex
    std::vector<std::string> fileList;  // "*.ksr" names of the line folder
    // The network and the catalogues, to read. They change only through the edits below,
    // each of which is a command of the history.
    const catalogs::Catalogues& cats = cats_;
    const model::LineSet& set = set_;
    bool twoPointMethod = false;  // "По двум замерам"
    // "Учитывать температуру воздуху,  скорость и направление ветра" of page "Исходные
    // данные": the Excel export computes the line at clear sky and 0.6 m/s across it
    // instead of the spans' own design weather. The page's check box keeps it.
    bool useSourceConditions = false;
    // Files that exist but could not be read: never written over.
    std::vector<std::filesystem::path> unreadable;
    // What was wrong with ksr.cfg when it was loaded (each value replaced by its default)
    // and where the damaged file was kept; the window says it once at start-up.
    std::vector<std::string> configProblems;
    std::filesystem::path configKeptAs;
    // The one message of configProblems; empty when the configuration was sound.
    std::string configMessage() const;
    // Damaged catalogues the calculations depend on (the conductor catalogue refreshes the
    // spans' conductors, the clearance tables judge every clearance).
    std::filesystem::path damagedConductorCatalogue, damagedClearanceCatalogue;
    // Why no calculation may run (a damaged catalogue it depends on); none when they may.
    std::optional<std::string> calculationBlocked() const;

    engine::CalcContext context() const;
    // The line folder as a path: a relative one (as the build writes it) is taken from the
    // data folder, or the program folder when it is not found there.
    std::filesystem::path lineFolder() const;
    // The file the network was read from or last saved to; empty when none is open.
    const std::filesystem::path& openFile() const { return openFile_; }

    // Reads ksr.cfg and LODL.txt (defaults written when missing) and scans the folder.
    void loadConfig();
    void saveConfig() const;
    // Loads the three catalogues of the rules edition in force; returns the messages of
    // damaged files. Edits of the catalogues still in the history are forgotten.
    std::vector<std::string> loadCatalogues();
    std::vector<std::string> setRulesEdition(int edition);
    void scanFolder();

    // ---- The open file

    // Replaces the network by the file (conductors refreshed from the catalogue). A file
    // that cannot be read throws and leaves everything as it was.
    void open(const std::filesystem::path& file);
    // Takes lines as the network just written to file (a new file, an import's file).
    void adopt(std::vector<model::TyLine> lines, const std::filesystem::path& file);
    // Writes the network to file atomically, holding the line file lock; it becomes the
    // open file and the network counts as saved.
    void saveTo(const std::filesystem::path& file);
    // Another command wrote the network to file (an import into the open network): it is
    // the open file and the network counts as saved.
    void networkWritten(const std::filesystem::path& file);
    // Nothing is open any more: an empty network and no file.
    void close();
    // The network differs from the open file: a command since it was opened or saved changed it.
    bool hasUnsavedChanges() const { return history_.modified(Document::Network); }
    // The same for a catalogue in memory and its file.
    bool catalogueModified(Document d) const { return history_.modified(d); }
    // The catalogue in memory now equals its file (after saving it).
    void markCatalogueSaved(Document d);
    // The catalogue goes back to what its file holds (its edits taken back, or the files read again).
    void revertCatalogue(Document d);
    // The open file was changed on disk (by another program or command) since it was
    // opened or last saved here; false when it is gone or nothing is open.
    bool changedOnDisk() const;
    // False when path was not read correctly at start-up and must not be replaced.
    bool mayWrite(const std::filesystem::path& path) const;

    // The clock new measurements are dated by (days since 1899-12-30); tests fix it.
    void setClock(std::function<double()> now) { set_.Now = std::move(now); }

    // ---- Navigation (not an edit: the file does not hold it)

    // Makes line l current (nothing outside 1..LineCount).
    void setCurrentLine(int l);
    // Makes span k (clamped to 1..SpanCount) current in line l (the current line when 0).
    void setCurrentSpan(int k, int l = 0);

    // ---- Edits. Each runs edit on the live records and keeps a command in the history
    // when something changed; it returns whether something did. name is what "Отменить"
    // shows. An exception from edit leaves the records as they were and passes on.

    // Span k of line l. mergeKey: keystrokes typed into one field become one command.
    bool editSpan(std::string name, int l, int k, const std::function<void(model::TySpan&)>& edit,
                  std::string mergeKey = {});
    // Spans ks of line l, each given to edit with its number.
    bool editSpans(std::string name, int l, const std::vector<int>& ks,
                   const std::function<void(model::TySpan&, int k)>& edit);
    // The whole of line l: its fields and its spans, their number too.
    bool editLine(std::string name, int l, const std::function<void(model::TyLine&)>& edit);
    // Line l replaced by next, made from a copy of it (a calculation's result): the same
    // command editLine would record, without copying the line again.
    bool replaceLine(std::string name, int l, model::TyLine&& next);
    // The spans of line l that next holds (by span number; a number it holds none of is
    // left as it is), each made from a copy of the span it replaces (a calculation's
    // results); none are copied again, and next's block keeps the replaced spans.
    bool replaceSpans(std::string name, int l, model::SpanUpdates&& next);
    // Lines first..first+count-1 of the network, which edit may replace by any number of
    // lines (add, insert, delete, move; the whole network with first 1 and count LineCount).
    bool editLines(std::string name, int first, int count, const std::function<void(model::LineSet&)>& edit);
    // A catalogue in memory (d: Conductors, Clearances or Equipment).
    bool editCatalogue(std::string name, Document d, const std::function<void(catalogs::Catalogues&)>& edit);

    // ---- History

    const History& history() const { return history_; }
    // Take back the last command, or do again the one taken back; false when there is none.
    bool undo();
    bool redo();
    // A field being typed into was left.
    void sealTyping() { history_.seal(); }
    // Rolls back every command since mark (a window's "Отмена"); false when it cannot.
    bool rollBackTo(std::uint64_t mark);
    // Takes back the network's commands since it was saved (its file's state again); false
    // when they are no longer held.
    bool rollBackToSaved();

    // ---- Who is told about changes

    using Listener = std::function<void(const Change&)>;
    int subscribe(Listener l);
    void unsubscribe(int id);
    // Tells every listener (the commands do; so does a change of the open file).
    void notify(const Change& c) const;

private:
    friend struct SessionAccess;
    friend BatchLoad openBatchSession(Session&, const std::filesystem::path&, int);
    friend BatchLoad openBatchCatalogues(Session&, int);
    bool record(std::unique_ptr<Command> c);
    // Records the change of line l from before to what it holds now.
    bool recordLine(std::string name, int l, model::TyLine&& before);
    void showSwapped(const Command& c);
    void takeNetwork(model::LineSet&& next, const std::filesystem::path& file);

    model::LineSet set_;
    catalogs::Catalogues cats_;
    History history_;
    std::filesystem::path openFile_;
    std::optional<model::FileStamp> stamp_;  // of the open file when it was opened or saved
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 1;
};

// The batch tool's session: the data folder's configuration (read only) and catalogues,
// and the line file, conductors refreshed. Missing clearance tables and a damaged conductor
// or clearance catalogue throw (one line naming the file): nothing is calculated on stale
// data. Other damaged catalogues and configuration problems are returned as warnings.
struct BatchLoad {
    std::vector<std::string> catalogueErrors;
    std::vector<std::string> configWarnings;
};
BatchLoad openBatchSession(Session& s, const std::filesystem::path& lineFile, int rulesEdition);
// The same without a line file, for commands that may make a new one.
BatchLoad openBatchCatalogues(Session& s, int rulesEdition);

}  // namespace app
