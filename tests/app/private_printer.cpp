// A private CUPS server (support/private_cups.hpp) around a command of the window tests, and
// the barcodes of what its printer printed (support/pdf_check.hpp), so that a shell test reads
// a printed label the way the printing tests do.
//
//   private_printer PRINTER COMMAND [ARG...]
//       runs COMMAND with CUPS_SERVER naming the server, whose one PDF printer is PRINTER, and
//       PRINTED_FILE naming the file its jobs land in; ends with COMMAND's exit code.
//   private_printer --barcodes FILE
//       (inside COMMAND) waits until the queue has finished, then writes every barcode of the
//       printed PDF's first page, one a line; exit code 1 when nothing was printed.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "support/pdf_check.hpp"
#include "support/private_cups.hpp"

namespace {

int run_command(char** argv) {
  const pid_t pid = ::fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    ::execvp(argv[0], argv);
    std::perror(argv[0]);
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--barcodes") {
    const std::string pdf = brovik::testing::PrivateCups::printed(argv[2]);
    if (pdf.empty()) return 1;
    for (const std::string& code : brovik::testing::decoded_barcodes(pdf)) std::cout << code << '\n';
    return 0;
  }
  if (argc < 3) {
    std::fputs("usage: private_printer PRINTER COMMAND [ARG...] | private_printer --barcodes FILE\n", stderr);
    return 2;
  }
  brovik::testing::PrivateCups cups;
  if (!cups.running()) return 1;
  const auto printed = cups.add_pdf_printer(argv[1]);
  ::setenv("PRINTED_FILE", printed.c_str(), 1);
  return run_command(argv + 2);
}
