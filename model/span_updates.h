#pragma once
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "model/bulk_memory.h"
#include "model/records.h"

namespace model {

// Spans that replace some of a line's, by span number (element 0 unused), in one block:
// a calculation's threads each put the spans they changed into their own places, and the
// block then keeps the spans they replaced, for an undo.
class SpanUpdates {
public:
    SpanUpdates() = default;
    // Places for span numbers 0..count-1, none taken.
    explicit SpanUpdates(std::size_t count) : slots_(count) {}

    std::size_t size() const { return slots_.size(); }
    bool has(std::size_t k) const { return k < slots_.size() && slots_[k].has_value(); }
    bool any() const {
        for (const auto& s : slots_)
            if (s) return true;
        return false;
    }
    TySpan& operator[](std::size_t k) { return slots_.at(k).value(); }
    const TySpan& operator[](std::size_t k) const { return slots_.at(k).value(); }
    // Different threads may put different numbers at once.
    void put(std::size_t k, TySpan&& s) { slots_.at(k).emplace(std::move(s)); }

private:
    std::vector<std::optional<TySpan>, BulkAllocator<std::optional<TySpan>>> slots_;
};

// Puts the updated spans into a line's spans; updates then holds the spans they replaced.
inline void applySpanUpdates(SpanList& spans, SpanUpdates& updates) {
    for (std::size_t k = 1; k < updates.size() && k < spans.size(); ++k)
        if (updates.has(k)) std::swap(spans[k], updates[k]);
}

}  // namespace model
