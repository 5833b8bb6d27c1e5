#pragma once
// Fixed array indexed by the bounds the records are documented with ([1..10], [0..20]),
// so code reads Zam[1] for the first measurement as the file layout names it.
#include <array>
#include <cstddef>
#include <stdexcept>

namespace model {

[[noreturn]] void throwIndexError(int index, int lo, int hi);

template <class T, int Lo, int Hi>
struct Arr {
    static_assert(Hi >= Lo);
    static constexpr int lo = Lo;
    static constexpr int hi = Hi;
    static constexpr std::size_t count = std::size_t(Hi - Lo + 1);

    std::array<T, count> v{};

    T& operator[](int i) {
        if (i < Lo || i > Hi) throwIndexError(i, Lo, Hi);
        return v[std::size_t(i - Lo)];
    }
    const T& operator[](int i) const {
        if (i < Lo || i > Hi) throwIndexError(i, Lo, Hi);
        return v[std::size_t(i - Lo)];
    }
    auto begin() { return v.begin(); }
    auto end() { return v.end(); }
    auto begin() const { return v.begin(); }
    auto end() const { return v.end(); }
    void fill(const T& x) { v.fill(x); }
    bool operator==(const Arr&) const = default;
};

}  // namespace model
