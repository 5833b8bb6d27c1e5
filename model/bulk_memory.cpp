#include "model/bulk_memory.h"

#include <sys/mman.h>
#include <cstdint>

namespace model {

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t pagesOf(std::size_t bytes) { return (bytes + kPage - 1) & ~(kPage - 1); }

}  // namespace

void* allocateBulk(std::size_t bytes) {
    if (bytes < kBulkBytes) return ::operator new(bytes);
    const std::size_t length = pagesOf(bytes);
    if (length < bytes) throw std::bad_alloc();
    // From 2 MB on, more is mapped than asked for and cut down to an aligned start.
    const std::size_t slack = length >= kHugePage ? kHugePage - kPage : 0;
    if (length + slack < length) throw std::bad_alloc();
    void* raw = ::mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    auto* begin = static_cast<std::uint8_t*>(raw);
    if (slack) {
        const auto at = reinterpret_cast<std::uintptr_t>(raw);
        auto* aligned = reinterpret_cast<std::uint8_t*>((at + kHugePage - 1) & ~(kHugePage - 1));
        if (aligned > begin) ::munmap(begin, std::size_t(aligned - begin));
        if (const std::size_t tail = slack - std::size_t(aligned - begin)) ::munmap(aligned + length, tail);
        begin = aligned;
#ifdef MADV_HUGEPAGE
        (void)::madvise(begin, length, MADV_HUGEPAGE);
#endif
    }
    // The block is about to be written whole: its pages are mapped in one call rather than
    // one fault at a time. Where the call is unknown the faults map them as before.
#ifdef MADV_POPULATE_WRITE
    (void)::madvise(begin, length, MADV_POPULATE_WRITE);
#endif
    return begin;
}

void freeBulk(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kBulkBytes)
        ::operator delete(p);
    else
        ::munmap(p, pagesOf(bytes));
}

}  // namespace model
