#pragma once
// A test program that also plays the workstation's executable: the parents under test start
// their own executable again with a child's switch, so a test program whose parents start
// children must answer those switches as the workstation does (message to standard error
// and exit code 1 on failure, exit code 0 on success), and run its tests otherwise.
#include <span>
#include <string_view>

#include "base/result.hpp"
#include "base/sign_in_error.hpp"

namespace brovik::testing {

struct JobMode {
  std::string_view mode_switch;
  Result<void, SignInError> (*run)();
};

// Call from main(): runs the child mode named by argv[1], or the tests in folders of their own
// (support/own_home.hpp), which every child they start inherits.
int run_job_mode_or_tests(int argc, char** argv, std::span<const JobMode> modes);

}  // namespace brovik::testing
