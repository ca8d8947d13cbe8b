#include "support/job_modes.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/own_home.hpp"

namespace brovik::testing {

int run_job_mode_or_tests(int argc, char** argv, std::span<const JobMode> modes) {
  if (argc >= 2) {
    for (const JobMode& mode : modes) {
      if (argv[1] != mode.mode_switch) continue;
      auto done = mode.run();
      if (done) return 0;
      const std::string text(done.error().display());
      std::fprintf(stderr, "%s\n", text.c_str());
      return 1;
    }
  }
  // A child keeps the folders its parent gave it, which the parent's tests look into.
  const OwnHome home;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace brovik::testing
