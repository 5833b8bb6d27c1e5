/*
 * Holds the live line set and catalogues and turns every edit into an undoable command. Each edit
 * runs on the live records against a copy taken before, and the difference becomes a Command. The
 * command's swap exchanges what it keeps with what is live, so the same swap serves both undo and
 * redo. record pushes the command into history_ and tells every listener through notify. Opening,
 * adopting and closing all go through takeNetwork, which clears the history and counts the network
 * as saved. Swaps that change how many lines or spans there are clamp the current line and span
 * afterwards.
 */
#include "app/session.h"

#include <algorithm>
#include <stdexcept>

#include "model/files.h"
#include "model/line_edits.h"
#include "model/line_file.h"
#include "model/text.h"

namespace app {

// The commands reach the records through this; nothing else outside the session does.
struct SessionAccess {
    // The commands are file-local, so they reach the private set_ and cats_ only through this
    // friend.
    static model::LineSet& lines(Session& s) { return s.set_; }
    static catalogs::Catalogues& cats(Session& s) { return s.cats_; }
};

namespace {

// The fields of a line besides its spans.
bool sameFields(const model::TyLine& a, const model::TyLine& b) {
    // Only these fields count. recordLine keeps a copy of the line's fields for undo only when one
    // of them differs; Spans and SpanCount are left out.
    return a.NameFrom == b.NameFrom && a.NameTo == b.NameTo && a.LineNo == b.LineNo && a.Reserved56 == b.Reserved56 &&
           a.Reserved60 == b.Reserved60 && a.UIndex == b.UIndex && a.CableDDTN == b.CableDDTN &&
           a.CableADTN == b.CableADTN && a.Switch1 == b.Switch1 && a.Switch2 == b.Switch2 &&
           a.Disconnector1 == b.Disconnector1 && a.Disconnector2 == b.Disconnector2 && a.Minelayer1 == b.Minelayer1 &&
           a.Minelayer2 == b.Minelayer2 && a.Transformer1 == b.Transformer1 && a.Transformer2 == b.Transformer2 &&
           a.Bus1 == b.Bus1 && a.Bus2 == b.Bus2 && a.Bus3 == b.Bus3 && a.Bus4 == b.Bus4 &&
           a.CountWireInBus1 == b.CountWireInBus1 && a.CountWireInBus2 == b.CountWireInBus2 &&
           a.CountWireInBus3 == b.CountWireInBus3 && a.CountWireInBus4 == b.CountWireInBus4;
}

// Exchanges the fields of two lines, their spans staying where they are.
void swapFields(model::TyLine& a, model::TyLine& b) {
    // The first swap exchanges the whole lines, spans included; the second puts each line's spans
    // back, so only the other fields have moved.
    std::swap(a, b);
    std::swap(a.Spans, b.Spans);
}

// Rough memory held by a span: the struct plus the capacity of its four strings. The commands'
// bytes() add these up.
std::size_t spanBytes(const model::TySpan& s) {
    return sizeof(model::TySpan) + s.Nop1.capacity() + s.Nop2.capacity() + s.Comm.capacity() + s.Pr.Mark.capacity();
}

// The line struct plus a fixed allowance, then each of its spans including slot 0.
std::size_t lineBytes(const model::TyLine& l) {
    std::size_t n = sizeof(model::TyLine) + 8 * (2 * model::kKOFullNameLen);
    for (const auto& s : l.Spans) n += spanBytes(s);
    return n;
}

// With no lines CurLine becomes 0, otherwise it is held to 1..LineCount; for example CurLine 5
// with 3 lines becomes 3.
void clampNavigation(model::LineSet& set) {
    set.CurLine = std::clamp(set.CurLine, set.LineCount > 0 ? 1 : 0, set.LineCount);
    // A line with no spans keeps CurSpan 1, because the upper bound is never below 1. Lines are
    // numbered from 1, so Lines[0] and CurSpan[0] are skipped.
    for (int l = 1; l <= set.LineCount; ++l)
        set.CurSpan[l] = std::clamp(set.CurSpan[l], 1, std::max(1, set.line(l).SpanCount));
}

// Spans of one line that changed in place: the ones that are not live are kept, one for
// each of ks, or (byNumber) the line's whole former span list, when most of them changed.
class SpanChanges : public Command {
public:
    // ks is never empty from the callers here. editSpan passes one span, and editSpans and
    // recordLine return before recording when nothing changed.
    SpanChanges(std::string name, int line, std::vector<int> ks, model::SpanList kept, bool byNumber = false)
        : Command(std::move(name)), line_(line), ks_(std::move(ks)), kept_(std::move(kept)), byNumber_(byNumber) {}
    // Swapping twice restores the state, so undo and redo both call this.
    void swap(Session& s) override {
        model::TyLine& l = SessionAccess::lines(s).line(line_);
        for (std::size_t i = 0; i < ks_.size(); ++i) {
            const auto k = std::size_t(ks_[i]);
            // For example, with ks {2,5} by position, span 2 is exchanged with kept_[0] and span 5
            // with kept_[1]. byNumber exchanges span 2 with kept_[2], since kept_ is then the
            // whole former list. at() throws on a number outside the list.
            std::swap(l.Spans.at(k), kept_.at(byNumber_ ? k : i));
        }
    }
    Change change() const override {
        Change c;
        c.scope = Change::Spans;
        c.line = line_;
        // ks_ is ascending, so front and back give the range the change covers.
        c.firstSpan = ks_.front();
        c.lastSpan = ks_.back();
        return c;
    }
    std::size_t bytes() const override {
        std::size_t n = sizeof(*this) + ks_.size() * sizeof(int);
        // With byNumber set, every span of the former list is counted, not only the changed ones.
        for (const auto& s : kept_) n += spanBytes(s);
        return n;
    }

private:
    int line_;
    std::vector<int> ks_;  // ascending
    model::SpanList kept_;
    bool byNumber_;
};

// Spans of one line replaced each on its own: those not live, by span number.
class SpanReplacements : public Command {
public:
    SpanReplacements(std::string name, int line, model::SpanUpdates kept)
        : Command(std::move(name)), line_(line), kept_(std::move(kept)) {}
    // Relies on applySpanUpdates exchanging each held span with the line's, as replaceSpans'
    // contract in the header describes. The block then holds the other side for the next swap.
    void swap(Session& s) override { model::applySpanUpdates(SessionAccess::lines(s).line(line_).Spans, kept_); }
    Change change() const override {
        Change c;
        c.scope = Change::Spans;
        c.line = line_;
        // Slot 0 is not a span and is skipped. For example, if kept_ holds spans 3 and 7,
        // firstSpan is 3 and lastSpan is 7; firstSpan stays 0 until the first held one is found.
        for (std::size_t k = 1; k < kept_.size(); ++k)
            if (kept_.has(k)) {
                if (!c.firstSpan) c.firstSpan = int(k);
                c.lastSpan = int(k);
            }
        return c;
    }
    std::size_t bytes() const override {
        // The block holds a place for every span of the line.
        std::size_t n = sizeof(*this) + kept_.size() * sizeof(std::optional<model::TySpan>);
        for (std::size_t k = 1; k < kept_.size(); ++k)
            if (kept_.has(k)) n += spanBytes(kept_[k]) - sizeof(model::TySpan);
        return n;
    }

private:
    int line_;
    model::SpanUpdates kept_;
};

// A line whose fields or number of spans changed: the fields not live, and the run of
// spans first.. that the live run of liveCount spans replaced.
class LineChange : public Command {
public:
    // fields is empty when only spans changed; first is the span number where the exchanged run
    // starts.
    LineChange(std::string name, int line, std::optional<model::TyLine> fields, int first, int liveCount,
               std::vector<model::TySpan> kept)
        : Command(std::move(name)),
          line_(line),
          fields_(std::move(fields)),
          first_(first),
          liveCount_(liveCount),
          kept_(std::move(kept)) {}
    void swap(Session& s) override {
        model::TyLine& l = SessionAccess::lines(s).line(line_);
        if (fields_) swapFields(l, *fields_);
        // The liveCount_ spans at first_ are taken out, kept_ goes in their place, and the taken
        // spans become kept_ for the next swap. For example, with first 3, liveCount 1 and two
        // kept spans, a line of 5 spans becomes 6. Afterwards liveCount_ is 2 and kept_ holds the
        // one removed span.
        const auto at = l.Spans.begin() + first_;
        std::vector<model::TySpan> live(std::make_move_iterator(at), std::make_move_iterator(at + liveCount_));
        l.Spans.erase(at, at + liveCount_);
        l.Spans.insert(l.Spans.begin() + first_, std::make_move_iterator(kept_.begin()),
                       std::make_move_iterator(kept_.end()));
        liveCount_ = int(kept_.size());
        kept_ = std::move(live);
        // Spans has an unused slot 0, hence the minus one.
        l.SpanCount = int(l.Spans.size()) - 1;
        // The current span of this line may now lie past its new span count.
        clampNavigation(SessionAccess::lines(s));
    }
    Change change() const override {
        Change c;
        c.line = line_;
        if (fields_) c.scope |= Change::Line;
        if (liveCount_ != 0 || !kept_.empty()) {
            c.scope |= Change::Spans;
            // The counts of the two runs differ only when the edit added or removed spans.
            c.spanCountChanged = liveCount_ != int(kept_.size());
            c.firstSpan = first_;
            // The range covers the longer of the two runs, so listeners redraw every span that
            // moved.
            c.lastSpan = first_ + std::max(liveCount_, int(kept_.size())) - 1;
        }
        return c;
    }
    std::size_t bytes() const override {
        std::size_t n = sizeof(*this) + (fields_ ? lineBytes(*fields_) : 0);
        for (const auto& s : kept_) n += spanBytes(s);
        return n;
    }

private:
    int line_;
    std::optional<model::TyLine> fields_;  // without spans
    int first_, liveCount_;
    std::vector<model::TySpan> kept_;
};

// Lines first.. of the network: the live run of liveCount lines replaced the kept ones.
class LinesChange : public Command {
public:
    LinesChange(std::string name, int first, int liveCount, std::vector<model::TyLine> kept, int keptCurLine)
        : Command(std::move(name)),
          first_(first),
          liveCount_(liveCount),
          kept_(std::move(kept)),
          curLine_(keptCurLine) {}
    void swap(Session& s) override {
        model::LineSet& set = SessionAccess::lines(s);
        // Same run exchange as LineChange, on the network's lines; Lines[0] is unused, so lines
        // are numbered from 1.
        const auto at = set.Lines.begin() + first_;
        std::vector<model::TyLine> live(std::make_move_iterator(at), std::make_move_iterator(at + liveCount_));
        set.Lines.erase(at, at + liveCount_);
        set.Lines.insert(set.Lines.begin() + first_, std::make_move_iterator(kept_.begin()),
                         std::make_move_iterator(kept_.end()));
        liveCount_ = int(kept_.size());
        kept_ = std::move(live);
        set.LineCount = int(set.Lines.size()) - 1;
        // The current line is exchanged too. Undo brings back the line that was current before the
        // edit, and redo brings back the one current before the undo.
        std::swap(set.CurLine, curLine_);
        clampNavigation(set);
    }
    Change change() const override {
        Change c;
        c.scope = Change::Lines;
        return c;
    }
    std::size_t bytes() const override {
        std::size_t n = sizeof(*this);
        for (const auto& l : kept_) n += lineBytes(l);
        return n;
    }

private:
    int first_, liveCount_;
    std::vector<model::TyLine> kept_;
    int curLine_;
};

// A catalogue in memory, kept whole (a few hundred entries).
class CatalogueChange : public Command {
public:
    CatalogueChange(std::string name, Document d, catalogs::Catalogues kept)
        : Command(std::move(name), d), kept_(std::move(kept)) {}
    void swap(Session& s) override {
        catalogs::Catalogues& c = SessionAccess::cats(s);
        // editCatalogue only builds this command for Conductors, Clearances or Equipment, so every
        // other value here stands for the equipment catalogue.
        switch (document()) {
            case Document::Conductors:
                std::swap(c.conductors, kept_.conductors);
                break;
            case Document::Clearances:
                std::swap(c.clearances, kept_.clearances);
                break;
            default:
                std::swap(c.KOCat, kept_.KOCat);
                break;
        }
        // New spans take their defaults from the catalogue now in force.
        catalogs::useForNewSpans(SessionAccess::lines(s), c);
    }
    Change change() const override {
        Change c;
        c.scope = Change::Catalogues;
        return c;
    }
    std::size_t bytes() const override {
        // Only equipment entries are sized; the two other catalogues count as the struct alone.
        return sizeof(*this) + kept_.KOCat.size() * (sizeof(model::TyKO) + model::kKOFullNameLen);
    }

private:
    catalogs::Catalogues kept_;
};

}  // namespace

Session::Session(std::filesystem::path program, std::filesystem::path data)
    : programFolder(std::move(program)), dataFolder(std::move(data)) {}

engine::CalcContext Session::context() const {
    // The context points into cats_, which lives as long as the session.
    return engine::CalcContext{&cats_.clearances, model::usableTDop(config.TDop), twoPointMethod};
}

// For example, a stored "lines" becomes dataFolder/lines when that directory exists, otherwise
// programFolder/lines. The error_code keeps a missing directory from throwing.
std::filesystem::path Session::lineFolder() const {
    const std::filesystem::path stored = folder.LineFolder;
    if (stored.empty() || stored.is_absolute()) return stored;
    std::error_code ec;
    if (std::filesystem::is_directory(dataFolder / stored, ec)) return (dataFolder / stored).lexically_normal();
    return (programFolder / stored).lexically_normal();
}

void Session::loadConfig() {
    auto lc = model::LoadConfig(dataFolder);
    config = lc.config;
    folder = lc.folder;
    configProblems = lc.problems;
    configKeptAs = lc.keptAs;
    // The file list depends on the folder just loaded, so the scan comes after it.
    scanFolder();
}

std::string Session::configMessage() const {
    if (configProblems.empty()) return {};
    // Each problem ends with ".\n" and trailing newlines are trimmed. For example, problems "A"
    // and "B" with no kept file give "A.\nB.".
    std::string text;
    for (const auto& p : configProblems) text += p + ".\n";
    if (!configKeptAs.empty()) text += "Повреждённый файл сохранён как " + model::pathText(configKeptAs) + ".";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::optional<std::string> Session::calculationBlocked() const {
    auto damaged = [](const char* what, const std::filesystem::path& p) {
        return std::string(what) + " " + model::pathText(p) +
               " повреждён; расчёты не выполняются, пока он не исправлен";
    };
    // Only one reason is given, the conductor catalogue first.
    if (!damagedConductorCatalogue.empty()) return damaged("Каталог проводов", damagedConductorCatalogue);
    if (!damagedClearanceCatalogue.empty()) return damaged("Каталог допустимых габаритов", damagedClearanceCatalogue);
    return std::nullopt;
}

void Session::saveConfig() const { model::SaveConfig(dataFolder, config, folder); }

bool Session::mayWrite(const std::filesystem::path& path) const {
    // Paths are compared as they stand, so the same file written another way is not matched.
    for (const auto& p : unreadable)
        if (p == path) return false;
    return true;
}

namespace {
// Where each damaged catalogue the calculations depend on is; empty when it is sound.
void noteDamage(Session& s, const catalogs::LoadReport& rep, const std::string& catFile, int edition) {
    // Both are cleared first, so a reload that finds the files sound lifts the block on
    // calculations.
    s.damagedConductorCatalogue.clear();
    s.damagedClearanceCatalogue.clear();
    if (rep.conductorDamaged) s.damagedConductorCatalogue = s.dataFolder / catFile;
    if (rep.clearanceDamaged) s.damagedClearanceCatalogue = s.dataFolder / catalogs::clearanceFileName(edition);
}

// The catalogues of the rules edition in force, what was damaged noted in the session.
catalogs::LoadReport loadInto(Session& s) {
    catalogs::Catalogues& cats = SessionAccess::cats(s);
    auto rep = catalogs::LoadCatalogues(cats, s.dataFolder, s.config.CatFile);
    // Replaced by what this load could not read, not added to earlier lists.
    s.unreadable = rep.damaged;
    noteDamage(s, rep, s.config.CatFile, cats.RulesEdition);
    catalogs::useForNewSpans(SessionAccess::lines(s), cats);
    return rep;
}
}  // namespace

std::vector<std::string> Session::loadCatalogues() {
    auto errors = loadInto(*this).errors;
    // The catalogues are what their files hold now: edits made before are not taken back.
    for (Document d : {Document::Conductors, Document::Clearances, Document::Equipment}) history_.forget(d);
    Change c;
    c.scope = Change::Catalogues | Change::File;
    // Listeners redraw both the catalogue views and the modified marks.
    notify(c);
    return errors;
}

std::vector<std::string> Session::setRulesEdition(int edition) {
    // Set before the load because loadInto names the clearance file by cats_.RulesEdition.
    cats_.RulesEdition = edition;
    return loadCatalogues();
}

void Session::markCatalogueSaved(Document d) {
    history_.markSaved(d);
    Change c;
    c.scope = Change::File;
    notify(c);
}

void Session::revertCatalogue(Document d) {
    // An unmodified catalogue is left alone. When the history can no longer take its edits back,
    // the files are read again, which also forgets those edits.
    if (!history_.modified(d)) return;
    Change ch;
    if (history_.revertToSaved(*this, d, ch)) {
        catalogs::useForNewSpans(set_, cats_);
        ch.scope |= Change::Catalogues | Change::File;
        notify(ch);
        return;
    }
    loadCatalogues();
}

void Session::scanFolder() {
    const auto dir = lineFolder();
    // An empty line folder is scanned at the filesystem root.
    fileList = model::ScanLineFolder(dir.empty() ? std::filesystem::path("/") : dir);
    // The list of files and its highlight are shown from here on.
    Change c;
    c.scope = Change::File;
    notify(c);
}

bool Session::changedOnDisk() const {
    // Without a stamp taken at open or save, or with no file open, the answer is false. A file
    // that is now gone gives no stamp, so the answer is also false.
    if (!stamp_ || openFile_.empty()) return false;
    const auto now = model::fileStamp(openFile_);
    return now && *now != *stamp_;
}

void Session::takeNetwork(model::LineSet&& next, const std::filesystem::path& file) {
    // The new-span conductor and the clock survive a new network, so a clock fixed by setClock
    // stays fixed.
    next.NewSpanConductor = set_.NewSpanConductor;
    next.Now = set_.Now;
    set_ = std::move(next);
    openFile_ = file;
    // The file is remembered for the next start only once it was read or written.
    if (!file.empty()) config.FileName = file.string();
    // close passes an empty path: the remembered file name stays as it was and no stamp is held.
    stamp_ = file.empty() ? std::nullopt : model::fileStamp(file);
    history_.clear();
    // The history is empty and marked saved, so hasUnsavedChanges is false until the next edit.
    history_.markSaved(Document::Network);
    Change c;
    c.scope = Change::Lines | Change::File | Change::Navigation | Change::Network;
    notify(c);
}

void Session::open(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) throw model::FileError("Файл " + model::pathText(file) + " не найден");
    model::LineSet next;
    // Read into a separate set: if reading throws, set_ and the open file stay as they were.
    catalogs::OpenLineFile(next, file, cats_.conductors);
    // Shown voltage classes above 7 count as 7; the file keeps its byte until it is saved.
    for (int li = 1; li <= next.LineCount; ++li) model::normalizeVoltage(next.line(li));
    takeNetwork(std::move(next), file);
}

void Session::adopt(std::vector<model::TyLine> lines, const std::filesystem::path& file) {
    model::LineSet next;
    model::ReplaceLines(next, std::move(lines));
    takeNetwork(std::move(next), file);
}

void Session::saveTo(const std::filesystem::path& file) {
    // Files that could not be read at load are never written over.
    if (!mayWrite(file))
        throw model::FileError("Файл " + file.string() + " не был прочитан при загрузке; он не перезаписывается.");
    {
        // The lock lives only in this block, so it is released before listeners are told.
        model::LineFileLock lock(file, model::kWindowLockWait);
        model::WriteLineFile(file, set_);
    }
    networkWritten(file);
}

void Session::networkWritten(const std::filesystem::path& file) {
    openFile_ = file;
    config.FileName = file.string();
    stamp_ = model::fileStamp(file);
    history_.markSaved(Document::Network);
    Change c;
    c.scope = Change::File;
    notify(c);
}

void Session::close() {
    model::LineSet next;
    takeNetwork(std::move(next), {});
}

void Session::setCurrentLine(int l) {
    // Out of range or already current: no change, no notification.
    if (l < 1 || l > set_.LineCount || l == set_.CurLine) return;
    set_.CurLine = l;
    Change c;
    c.scope = Change::Navigation;
    c.line = l;
    notify(c);
}

void Session::setCurrentSpan(int k, int l) {
    if (l == 0) l = set_.CurLine;
    // A line without spans is ignored. For example, k 99 on a 12-span line becomes 12.
    if (l < 1 || l > set_.LineCount || set_.line(l).SpanCount < 1) return;
    k = std::clamp(k, 1, set_.line(l).SpanCount);
    if (set_.CurSpan[l] == k) return;
    set_.CurSpan[l] = k;
    Change c;
    c.scope = Change::Navigation;
    c.line = l;
    c.firstSpan = c.lastSpan = k;
    notify(c);
}

// The File scope is always added, because any command changes whether the document is modified.
// The result is always true, so the edit methods return it directly.
bool Session::record(std::unique_ptr<Command> c) {
    const Change change = c->change();
    history_.push(std::move(c));
    Change told = change;
    told.scope |= Change::File;
    notify(told);
    return true;
}

bool Session::editSpan(std::string name, int l, int k, const std::function<void(model::TySpan&)>& edit,
                       std::string mergeKey) {
    model::TySpan& live = set_.span(l, k);
    // The copy is both the rollback on throw and the kept span of the command.
    model::TySpan before = live;
    try {
        edit(live);
    } catch (...) {
        live = std::move(before);
        throw;
    }
    // An edit that left the span equal records nothing and returns false.
    if (live == before) return false;
    auto c = std::make_unique<SpanChanges>(std::move(name), l, std::vector<int>{k}, model::SpanList{std::move(before)});
    c->mergeKey = std::move(mergeKey);
    return record(std::move(c));
}

bool Session::editSpans(std::string name, int l, const std::vector<int>& ks,
                        const std::function<void(model::TySpan&, int)>& edit) {
    model::TyLine& line = set_.line(l);
    std::vector<int> sorted = ks;
    // Sorting and removing duplicates gives each span one copy and the ascending order SpanChanges
    // needs. A bad number makes at() throw here, before any span is edited.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<model::TySpan> before;
    before.reserve(sorted.size());
    for (int k : sorted) before.push_back(line.Spans.at(std::size_t(k)));
    try {
        // edit is called in the caller's order, duplicates included; only the rollback and the
        // comparison use the sorted list.
        for (int k : ks) edit(line.Spans.at(std::size_t(k)), k);
    } catch (...) {
        for (std::size_t i = 0; i < sorted.size(); ++i) line.Spans[std::size_t(sorted[i])] = std::move(before[i]);
        throw;
    }
    std::vector<int> changed;
    model::SpanList kept;
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (!(line.Spans[std::size_t(sorted[i])] == before[i])) {
            changed.push_back(sorted[i]);
            kept.push_back(std::move(before[i]));
        }
    if (changed.empty()) return false;
    return record(std::make_unique<SpanChanges>(std::move(name), l, std::move(changed), std::move(kept)));
}

bool Session::editLine(std::string name, int l, const std::function<void(model::TyLine&)>& edit) {
    model::TyLine& live = set_.line(l);
    model::TyLine before = live;
    const int curSpan = set_.CurSpan[l];
    try {
        edit(live);
    } catch (...) {
        live = std::move(before);
        // The current span of the line is put back together with the line.
        set_.CurSpan[l] = curSpan;
        throw;
    }
    return recordLine(std::move(name), l, std::move(before));
}

bool Session::replaceLine(std::string name, int l, model::TyLine&& next) {
    // After the swap, next holds the former line, which recordLine takes as before.
    std::swap(set_.line(l), next);
    return recordLine(std::move(name), l, std::move(next));
}

bool Session::replaceSpans(std::string name, int l, model::SpanUpdates&& next) {
    // More slots than the line has spans is a caller error. An update holding no span records
    // nothing.
    if (next.size() > set_.line(l).Spans.size()) throw std::logic_error("replaceSpans: more spans than the line has");
    if (!next.any()) return false;
    // The command holds the new spans until its swap puts them in and keeps the former ones.
    auto c = std::make_unique<SpanReplacements>(std::move(name), l, std::move(next));
    // The command is applied here, before it enters the history, so it then holds the replaced
    // spans.
    c->swap(*this);
    return record(std::move(c));
}

bool Session::recordLine(std::string name, int l, model::TyLine&& before) {
    model::TyLine& live = set_.line(l);
    // SpanCount is brought in line with Spans before comparing, since edit may have added or
    // removed spans without updating it.
    live.SpanCount = int(live.Spans.size()) - 1;
    std::optional<model::TyLine> fields;
    // The spans are moved aside so the kept fields carry none, and then moved back for the span
    // comparison below.
    if (!sameFields(live, before)) {
        auto spans = std::move(before.Spans);
        fields.emplace(std::move(before));
        before.Spans = std::move(spans);
    }
    const auto& a = before.Spans;
    const auto& b = live.Spans;
    std::unique_ptr<Command> c;
    if (a.size() == b.size()) {
        std::vector<int> ks;
        model::SpanList kept;
        for (std::size_t k = 1; k < a.size(); ++k)
            if (!(a[k] == b[k])) ks.push_back(int(k));
        if (ks.empty() && !fields) return false;
        // A calculation changes every span: the former list is kept as it is rather than
        // moved span by span into a new one.
        if (!fields && 2 * ks.size() >= a.size())
            return record(
                std::make_unique<SpanChanges>(std::move(name), l, std::move(ks), std::move(before.Spans), true));
        kept.reserve(ks.size());
        for (int k : ks) kept.push_back(std::move(before.Spans[std::size_t(k)]));
        if (!fields) return record(std::make_unique<SpanChanges>(std::move(name), l, std::move(ks), std::move(kept)));
        // The fields changed too: the spans that changed as one run.
        const int first = ks.empty() ? 1 : ks.front();
        const int last = ks.empty() ? 0 : ks.back();
        std::vector<model::TySpan> run(std::make_move_iterator(before.Spans.begin() + first),
                                       std::make_move_iterator(before.Spans.begin() + last + 1));
        // The changed spans were moved out of before.Spans above, so their places in the run are
        // put back from kept.
        for (std::size_t i = 0; i < ks.size(); ++i) run[std::size_t(ks[i] - first)] = std::move(kept[i]);
        return record(std::make_unique<LineChange>(std::move(name), l, std::move(fields), first, last - first + 1,
                                                   std::move(run)));
    }
    // The number of spans changed: the run between what both keep at the start and the end.
    std::size_t p = 1;
    while (p < a.size() && p < b.size() && a[p] == b[p]) ++p;
    std::size_t sfx = 0;
    while (sfx + p < a.size() && sfx + p < b.size() && a[a.size() - 1 - sfx] == b[b.size() - 1 - sfx]) ++sfx;
    std::vector<model::TySpan> kept(std::make_move_iterator(before.Spans.begin() + std::ptrdiff_t(p)),
                                    std::make_move_iterator(before.Spans.end() - std::ptrdiff_t(sfx)));
    const int liveCount = int(b.size() - sfx - p);
    return record(
        std::make_unique<LineChange>(std::move(name), l, std::move(fields), int(p), liveCount, std::move(kept)));
}

bool Session::editLines(std::string name, int first, int count, const std::function<void(model::LineSet&)>& edit) {
    // first may be LineCount+1, to append at the end; count is cut to the lines that exist from
    // first.
    first = std::clamp(first, 1, set_.LineCount + 1);
    count = std::clamp(count, 0, set_.LineCount + 1 - first);
    // Only the run and the navigation are copied, not the whole network.
    std::vector<model::TyLine> before(set_.Lines.begin() + first, set_.Lines.begin() + first + count);
    const int lineCount = set_.LineCount, curLine = set_.CurLine;
    const auto curSpan = set_.CurSpan;
    try {
        edit(set_);
    } catch (...) {
        // Lines outside the run are taken as unchanged, so the run's live length follows from the
        // size change. That run is replaced by the copies.
        const int liveNow = int(set_.Lines.size()) - 1 - lineCount + count;
        set_.Lines.erase(set_.Lines.begin() + first, set_.Lines.begin() + first + liveNow);
        set_.Lines.insert(set_.Lines.begin() + first, before.begin(), before.end());
        set_.LineCount = lineCount;
        set_.CurLine = curLine;
        set_.CurSpan = curSpan;
        throw;
    }
    set_.LineCount = int(set_.Lines.size()) - 1;
    // For example, with first 2 and count 1, an edit that inserts two lines takes LineCount from 5
    // to 7, so liveCount is 3.
    const int liveCount = count + (set_.LineCount - lineCount);
    // Same length and equal lines: nothing is recorded.
    if (liveCount == count &&
        std::equal(before.begin(), before.end(), set_.Lines.begin() + first, set_.Lines.begin() + first + count))
        return false;
    clampNavigation(set_);
    // The current line before the edit goes into the command, and its swap exchanges it back.
    return record(std::make_unique<LinesChange>(std::move(name), first, liveCount, std::move(before), curLine));
}

bool Session::editCatalogue(std::string name, Document d, const std::function<void(catalogs::Catalogues&)>& edit) {
    // before holds only the catalogue d; any other d throws before edit runs.
    catalogs::Catalogues before;
    switch (d) {
        case Document::Conductors:
            before.conductors = cats_.conductors;
            break;
        case Document::Clearances:
            before.clearances = cats_.clearances;
            break;
        case Document::Equipment:
            before.KOCat = cats_.KOCat;
            break;
        default:
            throw std::logic_error("editCatalogue: not a catalogue");
    }
    // edit works on a copy of all catalogues, so an exception leaves cats_ untouched. Only
    // catalogue d is compared to decide whether anything changed.
    catalogs::Catalogues probe = cats_;
    edit(probe);
    bool same = false;
    switch (d) {
        case Document::Conductors:
            same = probe.conductors == cats_.conductors;
            break;
        case Document::Clearances:
            same = probe.clearances == cats_.clearances;
            break;
        default:
            same = probe.KOCat == cats_.KOCat;
            break;
    }
    if (same) return false;
    cats_ = std::move(probe);
    catalogs::useForNewSpans(set_, cats_);
    return record(std::make_unique<CatalogueChange>(std::move(name), d, std::move(before)));
}

void Session::showSwapped(const Command& c) {
    // The place the command changed becomes current, so the user sees what came back.
    Change ch = c.change();
    // A line number past LineCount, for example after lines were removed, leaves the navigation as
    // it is.
    if (ch.line >= 1 && ch.line <= set_.LineCount) {
        set_.CurLine = ch.line;
        if (ch.firstSpan >= 1)
            set_.CurSpan[ch.line] = std::clamp(ch.firstSpan, 1, std::max(1, set_.line(ch.line).SpanCount));
    }
    ch.scope |= Change::File | Change::Navigation;
    notify(ch);
}

bool Session::undo() {
    Command* c = history_.undo(*this);
    if (c) showSwapped(*c);
    return c != nullptr;
}

bool Session::redo() {
    Command* c = history_.redo(*this);
    if (c) showSwapped(*c);
    return c != nullptr;
}

bool Session::rollBackTo(std::uint64_t mark) {
    Change ch;
    const bool ok = history_.rollBackTo(*this, mark, ch);
    // Listeners are told only when the rollback changed something.
    if (ch.scope != 0) {
        ch.scope |= Change::File;
        notify(ch);
    }
    return ok;
}

bool Session::rollBackToSaved() {
    Change ch;
    if (!history_.revertToSaved(*this, Document::Network, ch)) return false;
    // Taking commands back may have changed how many lines or spans there are.
    clampNavigation(set_);
    ch.scope |= Change::File | Change::Lines | Change::Navigation;
    notify(ch);
    return true;
}

// Ids start at 1 and only increase, so an id that left is never reused.
int Session::subscribe(Listener l) {
    listeners_.emplace_back(nextListener_, std::move(l));
    return nextListener_++;
}

void Session::unsubscribe(int id) {
    std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void Session::notify(const Change& c) const {
    // A listener may subscribe or leave while being told: tell a copy.
    const auto listeners = listeners_;
    for (const auto& [id, l] : listeners) l(c);
}

BatchLoad openBatchSession(Session& s, const std::filesystem::path& lineFile, int rulesEdition) {
    // Catalogues are loaded first, so damaged or missing ones throw before the line file is read.
    BatchLoad out = openBatchCatalogues(s, rulesEdition);
    if (!std::filesystem::exists(lineFile))
        throw std::runtime_error("cannot open " + lineFile.string() + ": no such file");
    // Read as stored: the batch tool reports what the file holds (no voltage normalised).
    model::LineSet next;
    catalogs::OpenLineFile(next, lineFile, s.cats_.conductors);
    s.takeNetwork(std::move(next), lineFile);
    return out;
}

BatchLoad openBatchCatalogues(Session& s, int rulesEdition) {
    BatchLoad out;
    // The configuration is only read here; its problems come back as warnings.
    s.config = model::PeekConfig(s.dataFolder, &out.configWarnings);
    s.cats_.RulesEdition = rulesEdition;
    const auto rep = loadInto(s);
    // A calculation on the catalogue of a previous load, or on none, would look like a result.
    if (rep.conductorDamaged || rep.clearanceDamaged) throw std::runtime_error(rep.errors.front());
    out.catalogueErrors = rep.errors;
    if (!rep.clearanceFileFound)
        throw std::runtime_error(
            "no clearance tables: " + (s.dataFolder / catalogs::clearanceFileName(rulesEdition)).string() +
            " cannot be read");
    return out;
}

}  // namespace app
