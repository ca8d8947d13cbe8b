// Brovik Розница: one executable, the main window or one child job chosen by the first argument.
#include <cstdio>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/sign_in_error.hpp"
#include "labels/render_child.hpp"
#include "platform/child_process.hpp"
#include "printing/printer_job.hpp"

namespace {

// The child jobs that report a failure as a message on standard error and exit code 1.
struct JobMode {
  std::string_view mode_switch;
  brovik::Result<void, brovik::SignInError> (*run)();
};

constexpr JobMode kJobModes[] = {
    {"--printer-job", brovik::printing::printer_job_main},
    {"--render-label", brovik::labels::render_label_child_main},
};

}  // namespace

int main(int argc, char** argv) {
  // Kept from the first call on: a child job started after an upgrade replaced the file
  // still runs this program.
  (void)brovik::platform::own_executable();
  if (argc >= 2) {
    for (const JobMode& mode : kJobModes) {
      if (argv[1] != mode.mode_switch) continue;
      auto done = mode.run();
      if (done) return 0;
      const std::string text(done.error().display());
      std::fprintf(stderr, "%s\n", text.c_str());
      return 1;
    }
  }
  // The window and the workers are not built yet.
  std::fputs("Brovik Розница: главное окно ещё не построено.\n", stderr);
  return 1;
}
