// The libxlsxwriter functions the weather table's workbook uses, forwarding to
// libxlsxwriter opened on first use.
#include <xlsxwriter.h>

#include "model/lazy_forward.h"

namespace {

// The library object is a function-local static, so it is built on the first call (thread-safely,
// as C++ guarantees for such statics) and every forwarder below shares the one instance; the name
// it opens comes from the build macro KSR_APP_XLSXWRITER_SONAME.
model::LazyLibrary& libxlsxwriter() {
    static model::LazyLibrary l(KSR_APP_XLSXWRITER_SONAME);
    return l;
}

}  // namespace

extern "C" {

// Each line defines, under C linkage and libxlsxwriter's own name, one function taking the given
// parameter list and passing the given argument list on through libxlsxwriter(); the return type
// and parameters must match the declarations in xlsxwriter.h, since these definitions stand in for
// them.
KSR_LAZY_FORWARD(libxlsxwriter, void, format_set_bold, (lxw_format * f), (f))
KSR_LAZY_FORWARD(libxlsxwriter, void, format_set_font_color, (lxw_format * f, lxw_color_t c), (f, c))
KSR_LAZY_FORWARD(libxlsxwriter, lxw_format*, workbook_add_format, (lxw_workbook * wb), (wb))
KSR_LAZY_FORWARD(libxlsxwriter, lxw_worksheet*, workbook_add_worksheet, (lxw_workbook * wb, const char* name),
                 (wb, name))
KSR_LAZY_FORWARD(libxlsxwriter, lxw_error, workbook_close, (lxw_workbook * wb), (wb))
KSR_LAZY_FORWARD(libxlsxwriter, lxw_workbook*, workbook_new, (const char* file), (file))
KSR_LAZY_FORWARD(libxlsxwriter, void, worksheet_freeze_panes, (lxw_worksheet * ws, lxw_row_t row, lxw_col_t col),
                 (ws, row, col))
KSR_LAZY_FORWARD(libxlsxwriter, lxw_error, worksheet_set_column,
                 (lxw_worksheet * ws, lxw_col_t first, lxw_col_t last, double width, lxw_format* f),
                 (ws, first, last, width, f))
KSR_LAZY_FORWARD(libxlsxwriter, lxw_error, worksheet_write_number,
                 (lxw_worksheet * ws, lxw_row_t row, lxw_col_t col, double x, lxw_format* f), (ws, row, col, x, f))
KSR_LAZY_FORWARD(libxlsxwriter, lxw_error, worksheet_write_string,
                 (lxw_worksheet * ws, lxw_row_t row, lxw_col_t col, const char* s, lxw_format* f), (ws, row, col, s, f))

}  // extern "C"
