// The block storage of a line's spans: blocks on either side of where the heap gives way to
// mappings of their own, and mappings rounded up to whole 2 MB pages or not, keep what is
// written into them through growth and copies, and a block as large as no machine has is
// refused as any allocation is.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "model/bulk_memory.h"
#include "model/records.h"
#include "model/span_updates.h"

namespace {

using Bytes = std::vector<std::uint8_t, model::BulkAllocator<std::uint8_t>>;

void fill(Bytes& b) {
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::uint8_t(i * 7 + i / 4096);
}

}  // namespace

TEST(BulkMemory, BlocksKeepTheirContentsAcrossSizes) {
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    for (const std::size_t n : {std::size_t(1), model::kBulkBytes - 1, model::kBulkBytes, model::kBulkBytes + 1,
                                kHuge - 4096, kHuge, kHuge + 1, 2 * kHuge - 5000, 3 * kHuge + 12345}) {
        SCOPED_TRACE(n);
        Bytes b(n);
        fill(b);
        const Bytes copy = b;
        b.resize(n + n / 2 + 1);  // moves to a larger block
        b.resize(n);
        EXPECT_EQ(b, copy);
        if (n >= kHuge) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data()) % kHuge, 0u);
        }
    }
    EXPECT_THROW((void)model::BulkAllocator<model::TySpan>().allocate(std::size_t(-1) / 64), std::bad_alloc);
}

TEST(BulkMemory, SpanUpdatesSwapOnlyTheSpansPut) {
    model::SpanList spans(2551);
    for (std::size_t k = 1; k < spans.size(); ++k) spans[k].Nop1 = std::to_string(k);
    model::SpanUpdates updates(spans.size());
    EXPECT_FALSE(updates.any());
    model::TySpan changed = spans[7];
    changed.Nop2 = "new";
    updates.put(7, std::move(changed));
    updates.put(2550, model::TySpan(spans[2550]));
    ASSERT_TRUE(updates.any());
    model::applySpanUpdates(spans, updates);
    EXPECT_EQ(spans[7].Nop2, "new");
    EXPECT_EQ(spans[8].Nop2, "");
    ASSERT_TRUE(updates.has(7));
    EXPECT_FALSE(updates.has(8));
    EXPECT_FALSE(updates.has(99999));
    EXPECT_EQ(updates[7].Nop2, "");  // the former span, for an undo
    model::applySpanUpdates(spans, updates);
    EXPECT_EQ(spans[7].Nop2, "");
}
