// The labels tests, and the render child that their render jobs start.
#include <gtest/gtest.h>

#include "labels/render_child.hpp"
#include "support/headless_display.hpp"
#include "support/job_modes.hpp"

int main(int argc, char** argv) {
  static constexpr brovik::testing::JobMode kModes[] = {{"--render-label", brovik::labels::render_label_child_main}};
  // Children inherit the display and the environment the display sets up.
  if (argc < 2 || std::string_view(argv[1]) != kModes[0].mode_switch)
    ::testing::AddGlobalTestEnvironment(new brovik::testing::HeadlessDisplay);
  return brovik::testing::run_job_mode_or_tests(argc, argv, kModes);
}
