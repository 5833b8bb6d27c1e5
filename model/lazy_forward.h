#pragma once
// Defines a function the program calls, declared by a library's header, as one that
// forwards to the library opened on first use (library(): its model::LazyLibrary).
#include "model/lazy_library.h"

#define KSR_LAZY_FORWARD(library, Ret, name, params, args)                    \
    Ret name params {                                                         \
        static const auto real = (library)().function<decltype(name)>(#name); \
        return real args;                                                     \
    }
