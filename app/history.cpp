#include "app/history.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace app {

namespace {
bool touches(const Command& c, std::size_t d) { return std::size_t(c.document()) == d; }
}  // namespace

void History::dropRedo() {
    // A document saved in the part dropped keeps its saved state only when none of the
    // dropped commands touched it.
    const std::uint64_t now = base_ + pos_;
    for (std::size_t d = 0; d < saved_.size(); ++d) {
        if (!saved_[d] || *saved_[d] <= now) continue;
        bool touched = false;
        for (std::size_t i = pos_; i < std::size_t(*saved_[d] - base_); ++i) touched |= touches(*commands_[i], d);
        saved_[d] = touched ? std::nullopt : std::optional<std::uint64_t>(now);
    }
    while (commands_.size() > pos_) {
        bytes_ -= commands_.back()->bytes();
        commands_.pop_back();
    }
}

void History::push(std::unique_ptr<Command> c) {
    // What could be redone is gone.
    dropRedo();
    const std::uint64_t now = base_ + pos_;
    if (!c->mergeKey.empty() && pos_ > 0 && mergeOpen_) {
        Command& top = *commands_[pos_ - 1];
        // The top already holds the state before the first keystroke; this one's is the
        // state the top led to. Never across a save, which must stay a point of its own.
        if (top.mergeKey == c->mergeKey && saved_[std::size_t(top.document())] != now) return;
    }
    mergeOpen_ = !c->mergeKey.empty();
    bytes_ += c->bytes();
    commands_.push_back(std::move(c));
    ++pos_;
    trim();
}

void History::trim() {
    while (commands_.size() > 1 && (commands_.size() > kMaxSteps || bytes_ > kMaxBytes)) {
        const Command& oldest = *commands_.front();
        for (std::size_t d = 0; d < saved_.size(); ++d) {
            if (!saved_[d] || *saved_[d] > base_) continue;
            // Saved before the oldest command: still known when that command left the
            // document alone.
            saved_[d] = touches(oldest, d) ? std::nullopt : std::optional<std::uint64_t>(base_ + 1);
        }
        bytes_ -= oldest.bytes();
        commands_.pop_front();
        ++base_;
        if (pos_ > 0) --pos_;
    }
}

Command* History::undo(Session& s) {
    if (!canUndo()) return nullptr;
    mergeOpen_ = false;
    Command* c = commands_[--pos_].get();
    c->swap(s);
    return c;
}

Command* History::redo(Session& s) {
    if (!canRedo()) return nullptr;
    mergeOpen_ = false;
    Command* c = commands_[pos_++].get();
    c->swap(s);
    return c;
}

bool History::rollBackTo(Session& s, std::uint64_t mark, Change& changed) {
    if (mark < base_ || mark > base_ + pos_) return false;
    while (base_ + pos_ > mark) {
        const Change c = undo(s)->change();
        if (changed.scope == 0) {
            changed = c;
        } else if (changed.line != c.line || !c.has(Change::Spans) || !changed.has(Change::Spans)) {
            changed.scope |= c.scope | Change::Lines;
        } else {
            changed.scope |= c.scope;
            changed.spanCountChanged |= c.spanCountChanged;
            if (c.firstSpan == 0 || changed.firstSpan == 0) {
                changed.firstSpan = changed.lastSpan = 0;
            } else {
                changed.firstSpan = std::min(changed.firstSpan, c.firstSpan);
                changed.lastSpan = std::max(changed.lastSpan, c.lastSpan);
            }
        }
    }
    // What was rolled back is dropped, as a new command would drop it.
    dropRedo();
    return true;
}

bool History::modified(Document d) const {
    const auto& saved = saved_[std::size_t(d)];
    if (!saved) return true;
    const std::uint64_t now = base_ + pos_;
    const std::uint64_t lo = std::min(*saved, now), hi = std::max(*saved, now);
    for (std::uint64_t i = lo; i < hi; ++i)
        if (touches(*commands_[std::size_t(i - base_)], std::size_t(d))) return true;
    return false;
}

void History::removeWhere(const std::function<bool(std::size_t)>& drop) {
    // Commands of different documents change disjoint records, so the others still swap
    // correctly without the dropped ones; positions are counted anew over what is kept.
    std::deque<std::unique_ptr<Command>> kept;
    std::vector<std::uint64_t> newPos(commands_.size() + 1);
    std::size_t newPosNow = 0;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        newPos[i] = base_ + kept.size();
        if (i == pos_) newPosNow = kept.size();
        if (drop(i))
            bytes_ -= commands_[i]->bytes();
        else
            kept.push_back(std::move(commands_[i]));
    }
    newPos[commands_.size()] = base_ + kept.size();
    if (pos_ == commands_.size()) newPosNow = kept.size();
    for (auto& saved : saved_)
        if (saved && *saved >= base_) saved = newPos[std::size_t(*saved - base_)];
    commands_ = std::move(kept);
    pos_ = newPosNow;
    mergeOpen_ = false;
}

void History::forget(Document d) {
    removeWhere([&](std::size_t i) { return touches(*commands_[i], std::size_t(d)); });
    saved_[std::size_t(d)] = base_ + pos_;
}

bool History::revertToSaved(Session& s, Document d, Change& changed) {
    const auto& saved = saved_[std::size_t(d)];
    if (!saved || *saved < base_ || *saved > base_ + pos_) return false;
    const std::size_t from = std::size_t(*saved - base_);
    for (std::size_t i = pos_; i-- > from;)
        if (touches(*commands_[i], std::size_t(d))) {
            commands_[i]->swap(s);
            const Change c = commands_[i]->change();
            changed.scope |= c.scope;
            if (changed.line == 0) changed.line = c.line;
        }
    // The taken back ones go, and so do the ones of d that could be redone: they were made
    // on a state of d that no longer is.
    removeWhere([&](std::size_t i) { return i >= from && touches(*commands_[i], std::size_t(d)); });
    saved_[std::size_t(d)] = base_ + pos_;
    return true;
}

void History::clear() {
    // A document with unsaved changes stays modified without the commands that made them.
    std::array<bool, kDocuments> wasModified{};
    for (std::size_t d = 0; d < saved_.size(); ++d) wasModified[d] = modified(Document(d));
    commands_.clear();
    mergeOpen_ = false;
    base_ += pos_ + 1;
    pos_ = 0;
    bytes_ = 0;
    for (std::size_t d = 0; d < saved_.size(); ++d)
        saved_[d] = wasModified[d] ? std::nullopt : std::optional<std::uint64_t>(base_);
}

}  // namespace app
