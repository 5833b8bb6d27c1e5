// The libzip functions the workbooks use, forwarding to libzip opened on first use.
#include <zip.h>

#include "model/lazy_forward.h"

namespace {

// A function-local static, so the LazyLibrary is built by the first forwarder that needs it, not
// at program start, and C++ runs that construction only once even when threads race to it. Every
// forwarder below shares this one object.
model::LazyLibrary& libzip() {
    static model::LazyLibrary l(KSR_LIBZIP_SONAME);
    return l;
}

}  // namespace

extern "C" {

// Each line names the getter, return type, function name, parameter list and the arguments passed
// on. Inside extern "C" these names match the declarations of zip.h, so code written against
// libzip calls them unchanged and reaches the library through libzip() at call time.
KSR_LAZY_FORWARD(libzip, int, zip_close, (zip_t * za), (za))
KSR_LAZY_FORWARD(libzip, int, zip_delete, (zip_t * za, zip_uint64_t i), (za, i))
KSR_LAZY_FORWARD(libzip, void, zip_discard, (zip_t * za), (za))
KSR_LAZY_FORWARD(libzip, void, zip_error_fini, (zip_error_t * e), (e))
KSR_LAZY_FORWARD(libzip, void, zip_error_init, (zip_error_t * e), (e))
KSR_LAZY_FORWARD(libzip, const char*, zip_error_strerror, (zip_error_t * e), (e))
KSR_LAZY_FORWARD(libzip, int, zip_fclose, (zip_file_t * f), (f))
KSR_LAZY_FORWARD(libzip, zip_int64_t, zip_file_add, (zip_t * za, const char* name, zip_source_t* s, zip_flags_t flags),
                 (za, name, s, flags))
KSR_LAZY_FORWARD(libzip, int, zip_file_replace, (zip_t * za, zip_uint64_t i, zip_source_t* s, zip_flags_t flags),
                 (za, i, s, flags))
KSR_LAZY_FORWARD(libzip, int, zip_file_set_mtime, (zip_t * za, zip_uint64_t i, time_t t, zip_flags_t flags),
                 (za, i, t, flags))
KSR_LAZY_FORWARD(libzip, const char*, zip_file_strerror, (zip_file_t * f), (f))
KSR_LAZY_FORWARD(libzip, zip_file_t*, zip_fopen_index, (zip_t * za, zip_uint64_t i, zip_flags_t flags), (za, i, flags))
KSR_LAZY_FORWARD(libzip, zip_int64_t, zip_fread, (zip_file_t * f, void* buf, zip_uint64_t n), (f, buf, n))
KSR_LAZY_FORWARD(libzip, zip_int64_t, zip_get_num_entries, (zip_t * za, zip_flags_t flags), (za, flags))
KSR_LAZY_FORWARD(libzip, zip_int64_t, zip_name_locate, (zip_t * za, const char* name, zip_flags_t flags),
                 (za, name, flags))
KSR_LAZY_FORWARD(libzip, zip_t*, zip_open_from_source, (zip_source_t * s, int flags, zip_error_t* e), (s, flags, e))
KSR_LAZY_FORWARD(libzip, int, zip_set_file_compression,
                 (zip_t * za, zip_uint64_t i, zip_int32_t method, zip_uint32_t level), (za, i, method, level))
KSR_LAZY_FORWARD(libzip, zip_source_t*, zip_source_buffer, (zip_t * za, const void* data, zip_uint64_t n, int freep),
                 (za, data, n, freep))
KSR_LAZY_FORWARD(libzip, zip_source_t*, zip_source_buffer_create,
                 (const void* data, zip_uint64_t n, int freep, zip_error_t* e), (data, n, freep, e))
KSR_LAZY_FORWARD(libzip, int, zip_source_close, (zip_source_t * s), (s))
KSR_LAZY_FORWARD(libzip, void, zip_source_free, (zip_source_t * s), (s))
KSR_LAZY_FORWARD(libzip, void, zip_source_keep, (zip_source_t * s), (s))
KSR_LAZY_FORWARD(libzip, int, zip_source_open, (zip_source_t * s), (s))
KSR_LAZY_FORWARD(libzip, zip_int64_t, zip_source_read, (zip_source_t * s, void* buf, zip_uint64_t n), (s, buf, n))
KSR_LAZY_FORWARD(libzip, int, zip_stat_index, (zip_t * za, zip_uint64_t i, zip_flags_t flags, zip_stat_t* st),
                 (za, i, flags, st))
KSR_LAZY_FORWARD(libzip, void, zip_stat_init, (zip_stat_t * st), (st))
KSR_LAZY_FORWARD(libzip, const char*, zip_strerror, (zip_t * za), (za))

}  // extern "C"
