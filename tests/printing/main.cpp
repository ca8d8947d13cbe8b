// The printing tests, and the children their jobs start: the real printer job and render
// child, or, when a test sets BROVIK_TEST_PRINTER_REPLY to a file, a stand-in printer job
// that answers with that file's bytes (for replies no CUPS server gives).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "labels/render_child.hpp"
#include "platform/stream_sinks.hpp"
#include "printing/printer_job.hpp"
#include "support/headless_display.hpp"
#include "support/job_modes.hpp"

namespace {

brovik::Result<void, brovik::SignInError> printer_job_or_stand_in() {
  const char* reply_file = getenv("BROVIK_TEST_PRINTER_REPLY");
  if (reply_file == nullptr) return brovik::printing::printer_job_main();
  std::ifstream in(reply_file, std::ios::binary);
  std::stringstream reply;
  reply << in.rdbuf();
  brovik::platform::StdoutSink out;
  (void)out.put(reply.str());
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  static constexpr brovik::testing::JobMode kModes[] = {
      {"--printer-job", printer_job_or_stand_in},
      {"--render-label", brovik::labels::render_label_child_main},
  };
  if (argc < 2 || std::string_view(argv[1]).substr(0, 2) != "--" || std::string_view(argv[1]).starts_with("--gtest"))
    ::testing::AddGlobalTestEnvironment(new brovik::testing::HeadlessDisplay);
  return brovik::testing::run_job_mode_or_tests(argc, argv, kModes);
}
