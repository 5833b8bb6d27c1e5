#pragma once
// A shared library opened when it is first used instead of when the program starts: the
// workbook libraries bring libcrypto with them, whose loading costs more than a small
// line report takes, and most commands never touch a workbook.
#include <mutex>
#include <stdexcept>
#include <string>

namespace model {

class LazyLibrary {
public:
    explicit LazyLibrary(const char* soname) : soname_(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The address of a function of the library, opening it first; throws
    // std::runtime_error, naming the library, when either cannot be had.
    void* symbol(const char* name);

    // The address of function name, of the type F it is declared with.
    template <class F>
    F* function(const char* name) {
        return reinterpret_cast<F*>(symbol(name));
    }

private:
    const char* soname_;
    std::mutex mutex_;
    void* handle_ = nullptr;
};

}  // namespace model
