#include "model/bulk_memory.h"

#include <sys/mman.h>
#include <cstdint>

namespace model {

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t pagesOf(std::size_t bytes) { return (bytes + kPage - 1) & ~(kPage - 1); }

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
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t from = (at + kPage - 1) & ~(kPage - 1), to = (at + bytes) & ~(kPage - 1);
    if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)p, (void)bytes;
#endif
}

}  // namespace

void* allocateBulk(std::size_t bytes) {
    if (bytes < kBulkBytes) return ::operator new(bytes);
    // Below a 2 MB page the heap's blocks are better: it reuses the pages of blocks freed
    // before, which no fresh mapping can match.
    if (bytes < kHugePage) {
        void* p = ::operator new(bytes);
        mapNow(p, bytes);
        return p;
    }
    // More is mapped than asked for and cut down to an aligned start.
    const std::size_t length = mappedLength(bytes), slack = kHugePage - kPage;
    if (length < bytes || length + slack < length) throw std::bad_alloc();
    void* raw = ::mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    auto* begin = static_cast<std::uint8_t*>(raw);
    auto* aligned =
        reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1));
    if (aligned > begin) ::munmap(begin, std::size_t(aligned - begin));
    if (const std::size_t tail = slack - std::size_t(aligned - begin)) ::munmap(aligned + length, tail);
#ifdef MADV_HUGEPAGE
    (void)::madvise(aligned, length, MADV_HUGEPAGE);
#endif
    mapNow(aligned, length);
    return aligned;
}

void freeBulk(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kHugePage)
        ::operator delete(p);
    else
        ::munmap(p, mappedLength(bytes));
}

}  // namespace model
