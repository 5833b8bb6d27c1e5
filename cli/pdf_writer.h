#pragma once
// The printed documents of --pdf, painted with Qt Gui on the offscreen platform (ksr-pdf).
#include "cli/pdf_output.h"

namespace cli {

std::unique_ptr<PdfOutput> paintedPdfOutput(const std::filesystem::path& target);

}  // namespace cli
