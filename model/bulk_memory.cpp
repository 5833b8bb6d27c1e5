#include "model/bulk_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace model {

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Blocks are packed one after another into regions of this much address space, each
// aligned to its size, so that a block's region is found from its address alone.
constexpr std::size_t kRegion = std::size_t(64) << 20;
constexpr std::size_t kHugePagesPerRegion = kRegion / kHugePage;
// A larger block gets a mapping of its own.
constexpr std::size_t kLargestPacked = kRegion / 4;
constexpr std::size_t kBlockAlign = 64;
// Where freed space is used again, the 2 MB pages past the one the next block begins on
// that stay mapped for it.
constexpr std::size_t kPagesKeptAhead = 1;

std::size_t pagesOf(std::size_t bytes) { return (bytes + kPage - 1) & ~(kPage - 1); }

std::uintptr_t addressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// A mapped block's length: whole 2 MB pages when that wastes little, since the part of a
// block past its last whole 2 MB page gets small pages, each costly the first time it is
// written on these machines.
std::size_t mappedLength(std::size_t bytes) {
    const std::size_t pages = pagesOf(bytes);
    const std::size_t huge = (pages + kHugePage - 1) & ~(kHugePage - 1);
    return huge >= pages && huge - pages <= pages / 16 ? huge : pages;
}

// The block is about to be written whole: its pages are mapped in one call rather than one
// fault at a time (pages already mapped stay as they are). Where the call is unknown, the
// faults map them as before.
void mapNow(void* p, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const auto at = addressOf(p);
    const std::uintptr_t from = (at + kPage - 1) & ~(kPage - 1), to = (at + bytes) & ~(kPage - 1);
    if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)p, (void)bytes;
#endif
}

// length bytes of address space aligned to align (a power of two, at least a page), for
// 2 MB pages where the kernel has them; nullptr when there is none.
std::uint8_t* mapAligned(std::size_t length, std::size_t align) {
    const std::size_t slack = align - kPage;
    if (length + slack < length) return nullptr;
    void* raw = ::mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto* begin = static_cast<std::uint8_t*>(raw);
    auto* aligned = reinterpret_cast<std::uint8_t*>((addressOf(raw) + align - 1) & ~(align - 1));
    if (aligned > begin) ::munmap(begin, std::size_t(aligned - begin));
    if (const std::size_t tail = slack - std::size_t(aligned - begin)) ::munmap(aligned + length, tail);
#ifdef MADV_HUGEPAGE
    (void)::madvise(aligned, length, MADV_HUGEPAGE);
#endif
    return aligned;
}

// The regions blocks are packed into. A fresh mapping costs a page fault for every page
// first written, and on these virtual machines a 4 KB fault costs about 11 µs, so a file's
// lines are best put side by side on 2 MB pages: one fault for each 2 MB however the lines
// fall. Every 2 MB page counts the live blocks on it and is given back to the system when
// its last one goes and no block can come on it any more; a region whose blocks are all
// gone is unmapped. Space freed inside a region is used again only where the next block
// would begin: when the last block handed out goes, or every block of the region, the
// next begins in its place, on pages already mapped (a file converted or a line copied one
// at a time stays on the same pages); of the pages freed that way, the one the next block
// begins on and the one after it stay mapped, the others are given back.
class Regions {
public:
    void* allocate(std::size_t bytes) {
        std::uint8_t* p = nullptr;
        {
            std::lock_guard lock(mutex_);
            const std::size_t need = packedSize(bytes);
            if (!current_ || kRegion - current_->used < need) {
                std::uint8_t* base = mapAligned(kRegion, kRegion);
                if (!base) throw std::bad_alloc();
                try {
                    regions_.push_back(std::make_unique<Region>(Region{base, 0, 0, {}, false}));
                } catch (...) {
                    ::munmap(base, kRegion);
                    throw;
                }
                Region* next = regions_.back().get();
                if (current_) retire(*current_);
                current_ = next;
            }
            Region& r = *current_;
            p = r.base + r.used;
            r.used += need;
            ++r.blocks;
            for (std::size_t k = pageOf(r, p), last = pageOf(r, p + bytes - 1); k <= last; ++k) ++r.onPage[k];
        }
        mapNow(p, bytes);
        return p;
    }

    void free(void* block, std::size_t bytes) noexcept {
        auto* p = static_cast<std::uint8_t*>(block);
        std::lock_guard lock(mutex_);
        auto* base = reinterpret_cast<std::uint8_t*>(addressOf(p) & ~(kRegion - 1));
        std::size_t i = 0;
        while (regions_[i]->base != base) ++i;
        Region& r = *regions_[i];
        const std::size_t first = pageOf(r, p), last = pageOf(r, p + bytes - 1);
        for (std::size_t k = first; k <= last; ++k) --r.onPage[k];
        --r.blocks;
        if (r.retired) {
            if (r.blocks == 0) {
                ::munmap(r.base, kRegion);
                regions_.erase(regions_.begin() + std::ptrdiff_t(i));
                return;
            }
            for (std::size_t k = first; k <= last; ++k)
                if (r.onPage[k] == 0) release(r, k);
            return;
        }
        const std::size_t handedOut = r.used;
        if (r.blocks == 0)
            r.used = 0;
        else if (p + packedSize(bytes) == r.base + r.used)
            r.used = std::size_t(p - r.base);
        for (std::size_t k = first; k <= last; ++k)
            if (r.onPage[k] == 0 && (k + 1) * kHugePage <= r.used) release(r, k);
        // Stepped back: of the pages freed, all past the one the next block begins on and the
        // one after it are given back.
        if (r.used < handedOut) {
            const std::size_t from = r.used / kHugePage + kPagesKeptAhead + 1, to = (handedOut - 1) / kHugePage;
            if (from <= to) release(r, from, to - from + 1);
        }
    }

private:
    struct Region {
        std::uint8_t* base;
        std::size_t used;    // bytes handed out, from the start
        std::size_t blocks;  // live blocks
        std::array<std::uint32_t, kHugePagesPerRegion> onPage;
        bool retired;  // no block comes into it any more
    };

    static std::size_t pageOf(const Region& r, const std::uint8_t* p) { return std::size_t(p - r.base) / kHugePage; }
    static std::size_t packedSize(std::size_t bytes) { return (bytes + kBlockAlign - 1) & ~(kBlockAlign - 1); }

    // count 2 MB pages from page k given back to the system.
    static void release(Region& r, std::size_t k, std::size_t count = 1) {
        (void)::madvise(r.base + k * kHugePage, count * kHugePage, MADV_DONTNEED);
    }

    void retire(Region& r) {
        r.retired = true;
        if (r.blocks == 0) {
            ::munmap(r.base, kRegion);
            std::erase_if(regions_, [&](const std::unique_ptr<Region>& x) { return x.get() == &r; });
            return;
        }
        // The page the next block would have begun on, and those kept mapped after it.
        const std::size_t k = r.used / kHugePage;
        if (k < kHugePagesPerRegion && r.onPage[k] == 0) release(r, k);
        if (k + 1 < kHugePagesPerRegion) release(r, k + 1, std::min(kPagesKeptAhead, kHugePagesPerRegion - k - 1));
    }

    std::mutex mutex_;
    std::vector<std::unique_ptr<Region>> regions_;  // a few for any file
    Region* current_ = nullptr;
};

Regions& regions() {
    // Never destroyed: blocks of objects with static storage may be freed after main.
    static Regions* r = new Regions;
    return *r;
}

}  // namespace

void* allocateBulk(std::size_t bytes) {
    if (bytes < kBulkBytes) return ::operator new(bytes);
    if (kBulkOnHeap) {
        void* p = ::operator new(bytes);
        mapNow(p, bytes);
        return p;
    }
    if (bytes <= kLargestPacked) return regions().allocate(bytes);
    // More is mapped than asked for and cut down to an aligned start.
    const std::size_t length = mappedLength(bytes);
    if (length < bytes) throw std::bad_alloc();
    std::uint8_t* p = mapAligned(length, kHugePage);
    if (!p) throw std::bad_alloc();
    mapNow(p, length);
    return p;
}

void freeBulk(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kBulkBytes || kBulkOnHeap)
        ::operator delete(p);
    else if (bytes <= kLargestPacked)
        regions().free(p, bytes);
    else
        ::munmap(p, mappedLength(bytes));
}

}  // namespace model
