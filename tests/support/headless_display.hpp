#pragma once
// A private X display for the tests that start web views: an Xvfb of the test program's
// own, started before the first test and ended after the last, with DISPLAY pointing at it
// for every child the tests start. The same environment keeps the desktop libraries from
// reaching for a session bus that is not there (D-Bus would otherwise start daemons that
// outlive the run) and hands LeakSanitizer the desktop libraries' suppressions.
#include <gtest/gtest.h>

#include <memory>

namespace brovik::testing {

class HeadlessDisplay : public ::testing::Environment {
 public:
  HeadlessDisplay();
  ~HeadlessDisplay() override;
  void SetUp() override;
  void TearDown() override;

 private:
  struct Server;
  std::unique_ptr<Server> server_;
};

}  // namespace brovik::testing
