#pragma once
// The edit history of a session: every change of the network or of the catalogues is a
// command that can be taken back and done again, and the session tells its listeners what
// each one changed. Whether a document has unsaved changes follows from the history: it
// differs from its file when a command between the saved position and now touched it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace app {

class Session;

// What the session keeps apart on disk: the line file and the three catalogues.
enum class Document { Network, Conductors, Clearances, Equipment };
inline constexpr int kDocuments = 4;

// What changed, for the windows that show it. Lines and spans are 1-based; a range of 0..0
// means "all of them".
struct Change {
    enum Scope : unsigned {
        Lines = 1u << 0,       // lines added, removed, moved or the network replaced
        Line = 1u << 1,        // the fields of one line (names, voltage, equipment)
        Spans = 1u << 2,       // spans of one line: their fields or how many there are
        Catalogues = 1u << 3,  // a catalogue in memory
        File = 1u << 4,        // the open file, its modified state or the history
        Navigation = 1u << 5,  // the current line or span
        Network = 1u << 6,     // another network: a file opened or created, or none open
    };
    unsigned scope = 0;
    int line = 0;
    int firstSpan = 0, lastSpan = 0;
    bool spanCountChanged = false;

    bool has(Scope s) const { return (scope & s) != 0; }
    // Whether span k of line l may have changed.
    bool touchesSpan(int l, int k) const {
        if (has(Lines)) return true;
        if (!has(Spans) || l != line) return false;
        return spanCountChanged || firstSpan == 0 || (k >= firstSpan && k <= lastSpan);
    }
};

// One edit. A command holds the state that is not live: doing and undoing both swap it with
// the session's, so an undo restores the records byte for byte.
class Command {
public:
    explicit Command(std::string name, Document doc = Document::Network) : name_(std::move(name)), doc_(doc) {}
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // "Изменение длины пролёта 3 - 4": what "Отменить" and "Повторить" name.
    const std::string& name() const { return name_; }
    Document document() const { return doc_; }
    // Exchanges the kept state with the session's (undo and redo alike).
    virtual void swap(Session& s) = 0;
    // What the swap changes.
    virtual Change change() const = 0;
    // Memory the kept state holds, bytes (approximate).
    virtual std::size_t bytes() const = 0;

    // Edits typed into one field one keystroke after another become one command: a command
    // with the same key that follows this one directly is absorbed (this one keeps the
    // state before the first keystroke).
    std::string mergeKey;

private:
    std::string name_;
    Document doc_;
};

class History {
public:
    // The newest commands kept: at most kMaxSteps, and no more than kMaxBytes of kept state
    // (the newest command is kept whatever its size).
    static constexpr std::size_t kMaxSteps = 1000;
    static constexpr std::size_t kMaxBytes = std::size_t(200) << 20;

    // A command whose change is already live; drops what could be redone.
    void push(std::unique_ptr<Command> c);
    bool canUndo() const { return pos_ > 0; }
    bool canRedo() const { return pos_ < commands_.size(); }
    // The command an undo or redo would take.
    const Command* undoCommand() const { return canUndo() ? commands_[pos_ - 1].get() : nullptr; }
    const Command* redoCommand() const { return canRedo() ? commands_[pos_].get() : nullptr; }
    // Swaps the command back or forth and returns it, or null when there is none.
    Command* undo(Session& s);
    Command* redo(Session& s);

    // The field being typed into was left: the next keystroke starts a command of its own.
    void seal() { mergeOpen_ = false; }

    // A point in the history, to roll back to (a window's "Отмена").
    std::uint64_t mark() const { return base_ + pos_; }
    // Undoes down to mark and forgets what was undone; false when the mark is no longer held.
    bool rollBackTo(Session& s, std::uint64_t mark, Change& changed);

    // The document now equals its file (opened, saved).
    void markSaved(Document d) { saved_[std::size_t(d)] = base_ + pos_; }
    bool modified(Document d) const;
    // Forgets every command (another file was opened); marks taken before are void. A
    // document with unsaved changes stays modified.
    void clear();

    // Forgets the commands of document d (its file was read again), keeping the others; d
    // counts as saved.
    void forget(Document d);
    // Takes back every command of d since it was saved and forgets them, leaving the other
    // documents' commands as they are; false when the saved state is not held (or lies in
    // what could be redone).
    bool revertToSaved(Session& s, Document d, Change& changed);

    std::size_t size() const { return commands_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    void dropRedo();
    void removeWhere(const std::function<bool(std::size_t)>& drop);
    void trim();
    std::deque<std::unique_ptr<Command>> commands_;
    std::size_t pos_ = 0;     // commands_[0, pos_) are live
    std::uint64_t base_ = 0;  // absolute position of commands_[0]
    std::size_t bytes_ = 0;
    bool mergeOpen_ = false;  // the top command may absorb the next one with its key
    // Absolute position at which each document was saved; none when that state is gone.
    std::array<std::optional<std::uint64_t>, kDocuments> saved_{0, 0, 0, 0};
};

}  // namespace app
