#include "model/format.h"

#include <cstdarg>
#include <cstdio>

namespace model {

std::string fmt(const char* format, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, format);
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    std::string out;
    if (n < 0) {
        va_end(ap2);
        return out;
    }
    if (std::size_t(n) < sizeof buf) {
        out.assign(buf, std::size_t(n));
    } else {
        out.resize(std::size_t(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, ap2);
        out.resize(std::size_t(n));
    }
    va_end(ap2);
    return out;
}

}  // namespace model
