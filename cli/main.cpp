// ksr: the batch tool. Calculates line files without a display.
#include "cli/commands.h"
#include "cli/pdf_output.h"

int main(int argc, char** argv) {
    cli::handOverPdfCommand(argc, argv);
    return cli::runProgram(argc, argv);
}
