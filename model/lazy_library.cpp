/*
 * Opens the library with dlopen on the first symbol lookup and looks names up with dlsym. It holds
 * the mutex throughout, so concurrent first calls open the library only once.
 */
#include "model/lazy_library.h"

#include <dlfcn.h>

namespace model {

void* LazyLibrary::symbol(const char* name) {
    std::lock_guard lock(mutex_);
    if (!handle_) {
        handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = ::dlerror();
            throw std::runtime_error(std::string("cannot load ") + soname_ + ": " + (why ? why : "unknown error"));
        }
    }
    ::dlerror();
    void* f = ::dlsym(handle_, name);
    if (!f) throw std::runtime_error(std::string(soname_) + " has no " + name);
    return f;
}

}  // namespace model
