// A private CUPS server (support/private_cups.hpp) around a command of the window tests and of
// the demo, and the barcodes of what its printer printed (support/pdf_check.hpp), so that a shell
// test reads a printed label the way the printing tests do.
//
//   private_printer [--keep-jobs FOLDER] PRINTER COMMAND [ARG...]
//       runs COMMAND with CUPS_SERVER naming the server, whose one PDF printer is PRINTER, and
//       PRINTED_FILE naming the file its jobs land in; ends with COMMAND's exit code. With
//       --keep-jobs, each job the printer has finished leaves its PDF in FOLDER as
//       PRINTER-NUMBER.pdf, which stays after the server has gone.
//   private_printer --barcodes FILE
//       (inside COMMAND) waits until the queue has finished, then writes every barcode of the
//       PDF's first page, one a line; exit code 1 when nothing was printed. FILE is
//       PRINTED_FILE or a job kept in FOLDER.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cups/cups.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "support/pdf_check.hpp"
#include "support/private_cups.hpp"

namespace {

namespace fs = std::filesystem;

pid_t start_command(char** argv) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    ::execvp(argv[0], argv);
    std::perror(argv[0]);
    ::_exit(127);
  }
  return pid;
}

int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// The jobs the server has printed on `printer` (a cancelled one is finished too, but not printed).
std::vector<int> printed_jobs(const std::string& printer) {
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.c_str(), 0, CUPS_WHICHJOBS_COMPLETED);
  std::vector<int> printed;
  for (int i = 0; i < count; ++i)
    if (jobs[i].state == IPP_JSTATE_COMPLETED) printed.push_back(jobs[i].id);
  cupsFreeJobs(count, jobs);
  return printed;
}

// Copies the document of every printed job not kept yet into `folder`, whole or not at all: a
// reader that sees the file sees the whole job.
class JobKeeper {
 public:
  JobKeeper(const brovik::testing::PrivateCups& cups, std::string printer, fs::path folder)
      : cups_(cups), printer_(std::move(printer)), folder_(std::move(folder)) {}

  void keep_finished() {
    for (const int job : printed_jobs(printer_)) {
      if (kept_.contains(job)) continue;
      const fs::path document = cups_.job_document(job);
      const fs::path kept = folder_ / (printer_ + "-" + std::to_string(job) + ".pdf");
      // Appended, not `"." + name`: GCC 12 warns falsely of an overlapping copy there (-Wrestrict).
      const fs::path partial = folder_ / std::string(".").append(kept.filename().string()).append(".part");
      std::error_code error;
      fs::copy_file(document, partial, fs::copy_options::overwrite_existing, error);
      if (!error) fs::rename(partial, kept, error);
      if (!error) kept_.insert(job);
    }
  }

 private:
  const brovik::testing::PrivateCups& cups_;
  std::string printer_;
  fs::path folder_;
  std::set<int> kept_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--barcodes") {
    const std::string pdf = brovik::testing::PrivateCups::printed(argv[2]);
    if (pdf.empty()) return 1;
    for (const std::string& code : brovik::testing::decoded_barcodes(pdf)) std::cout << code << '\n';
    return 0;
  }
  int first = 1;
  std::optional<fs::path> keep_folder;
  if (argc > 2 && std::string_view(argv[1]) == "--keep-jobs") {
    keep_folder = argv[2];
    first = 3;
  }
  if (argc - first < 2) {
    std::fputs("usage: private_printer [--keep-jobs FOLDER] PRINTER COMMAND [ARG...] | private_printer --barcodes FILE\n",
               stderr);
    return 2;
  }
  const std::string printer = argv[first];
  if (keep_folder) {
    std::error_code error;
    fs::create_directories(*keep_folder, error);
    if (error) {
      std::fprintf(stderr, "private_printer: %s: %s\n", keep_folder->c_str(), error.message().c_str());
      return 1;
    }
  }
  // An interrupt from the terminal reaches the command too; this process waits for the command
  // to end, so that the server it started is always stopped with it.
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGTERM, SIG_IGN);
  ::signal(SIGHUP, SIG_IGN);

  brovik::testing::PrivateCups cups;
  if (!cups.running()) return 1;
  const auto printed = cups.add_pdf_printer(printer);
  ::setenv("PRINTED_FILE", printed.c_str(), 1);
  const pid_t command = start_command(argv + first + 1);
  if (command < 0) return 1;
  std::optional<JobKeeper> keeper;
  if (keep_folder) keeper.emplace(cups, printer, *keep_folder);
  int status = 0;
  while (true) {
    const pid_t ended = ::waitpid(command, &status, keeper ? WNOHANG : 0);
    if (ended == command) break;
    if (ended < 0 && errno != EINTR) return 1;
    if (keeper) {
      keeper->keep_finished();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  if (keeper) keeper->keep_finished();
  return exit_code(status);
}
