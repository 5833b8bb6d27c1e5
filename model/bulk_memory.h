#pragma once
// Storage for the large arrays of spans. A line of 2550 spans is 4 MB; mapped page by page
// as it is first written, its memory costs more than reading the file or comparing every
// span (a page fault each 4 KB). Blocks of kBulkBytes and more have their pages mapped at
// once when they are made, packed side by side on 2 MB pages (the largest mapped by
// themselves). Smaller ones come from the heap as usual.
#include <cstddef>
#include <limits>
#include <new>

#include "model/sanitizer.h"

namespace model {

inline constexpr std::size_t kBulkBytes = std::size_t(1) << 18;

// Under a sanitizer every block comes from the heap, where overruns are caught.
inline constexpr bool kBulkOnHeap = KSR_SANITIZED != 0;

// bytes of memory aligned for any object; std::bad_alloc when there is none. freeBulk
// takes the same byte count back.
void* allocateBulk(std::size_t bytes);
void freeBulk(void* p, std::size_t bytes) noexcept;

template <class T>
struct BulkAllocator {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    using value_type = T;

    BulkAllocator() noexcept = default;
    template <class U>
    BulkAllocator(const BulkAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocateBulk(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { freeBulk(p, n * sizeof(T)); }

    template <class U>
    friend bool operator==(const BulkAllocator&, const BulkAllocator<U>&) noexcept {
        return true;
    }
};

}  // namespace model
