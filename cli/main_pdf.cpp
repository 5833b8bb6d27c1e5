// ksr-pdf: the batch tool with the printed documents; ksr hands it the commands with --pdf.
#include "cli/commands.h"
#include "cli/pdf_writer.h"

int main(int argc, char** argv) {
    cli::usePdfOutput(cli::paintedPdfOutput);
    return cli::runProgram(argc, argv);
}
