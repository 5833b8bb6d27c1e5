// The block storage of a line's spans: blocks on either side of where the heap gives way to
// packed blocks and packed blocks to mappings of their own keep what is written into them
// through growth and copies, also when several threads make and free them at once; freed
// blocks give their memory back; and a block as large as no machine has is refused as any
// allocation is.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <new>
#include <thread>
#include <vector>

#include "model/bulk_memory.h"
#include "model/records.h"
#include "model/span_updates.h"

namespace {

using Bytes = std::vector<std::uint8_t, model::BulkAllocator<std::uint8_t>>;

void fill(Bytes& b) {
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::uint8_t(i * 7 + i / 4096);
}

// The process's resident memory, bytes.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

// Page faults of this thread so far.
long pageFaults() {
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
}

}  // namespace

TEST(BulkMemory, BlocksKeepTheirContentsAcrossSizes) {
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    for (const std::size_t n :
         {std::size_t(1), model::kBulkBytes - 1, model::kBulkBytes, model::kBulkBytes + 1, kHuge - 4096, kHuge,
          kHuge + 1, 2 * kHuge - 5000, 3 * kHuge + 12345, 8 * kHuge, 8 * kHuge + 1, 17 * kHuge + 4096}) {
        SCOPED_TRACE(n);
        Bytes b(n);
        fill(b);
        const Bytes copy = b;
        b.resize(n + n / 2 + 1);  // moves to a larger block
        b.resize(n);
        EXPECT_EQ(b, copy);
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

TEST(BulkMemory, FreedBlocksGiveTheirMemoryBack) {
    if (model::kBulkOnHeap) GTEST_SKIP() << "the heap of a sanitizer keeps freed blocks";
    constexpr std::size_t kMB = std::size_t(1) << 20;
    // Lines of 300 spans and of 2550, more than fill a region of address space.
    for (const std::size_t n : {std::size_t(492) * 1024, 4 * kMB + 12345}) {
        SCOPED_TRACE(n);
        const std::size_t before = residentBytes();
        std::vector<Bytes> blocks;
        for (int i = 0; i < 60; ++i) fill(blocks.emplace_back(n));
        const std::size_t held = residentBytes();
        EXPECT_GE(held, before + 50 * n);
        // Every other block first: pages shared by a freed and a live block stay.
        for (std::size_t i = 0; i < blocks.size(); i += 2) Bytes().swap(blocks[i]);
        for (std::size_t i = 1; i < blocks.size(); i += 2) {
            Bytes copy(n);
            fill(copy);
            EXPECT_EQ(blocks[i], copy);
        }
        blocks.clear();
        // What stays is the page where the next block would begin.
        EXPECT_LT(residentBytes(), before + 5 * kMB);
    }
}

// A file converted line by line, or a working copy made again and again, is a block made
// and freed in turn: after the first, each takes the pages the last one left.
TEST(BulkMemory, ABlockMadeAgainTakesThePagesOfTheLastOneFreed) {
    if (model::kBulkOnHeap) GTEST_SKIP() << "the heap of a sanitizer keeps freed blocks";
    struct Case {
        const char* what;
        std::size_t kept;  // a block that stays meanwhile (0: none)
        std::size_t made;  // the block made and freed in turn
    };
    for (const Case c : {Case{"one line of 300 spans at a time", 0, 492 * 1024},
                         Case{"a copy of a line beside the line", 492 * 1024, 492 * 1024},
                         Case{"the updates of a line of 300 spans beside one of 2550", 4 << 20, 492 * 1024}}) {
        SCOPED_TRACE(c.what);
        Bytes kept(c.kept);
        fill(kept);
        {
            Bytes first(c.made);
            fill(first);
        }
        const long before = pageFaults();
        for (int i = 0; i < 100; ++i) {
            Bytes b(c.made);
            fill(b);
        }
        // Without the reuse: a fault for every 4 KB (or every 2 MB) of 100 blocks.
        EXPECT_LT(pageFaults() - before, 5);
        Bytes copy(c.kept);
        fill(copy);
        EXPECT_EQ(kept, copy);
    }
}

TEST(BulkMemory, ThreadsMakeAndFreeBlocksAtOnce) {
    std::vector<std::thread> threads;
    std::vector<int> faults(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&faults, t] {
            std::vector<Bytes> mine;
            for (int i = 0; i < 40; ++i) {
                const std::size_t n = model::kBulkBytes + std::size_t(t * 40 + i) * 20011;
                auto& b = mine.emplace_back(n);
                for (std::size_t k = 0; k < n; k += 997) b[k] = std::uint8_t(t + k);
                if (i % 3 == 2) Bytes().swap(mine[std::size_t(i) - 1]);
            }
            for (const Bytes& b : mine)
                for (std::size_t k = 0; k < b.size(); k += 997) faults[std::size_t(t)] += b[k] != std::uint8_t(t + k);
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(faults, std::vector<int>(4, 0));
}
