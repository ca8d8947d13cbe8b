#pragma once
// A private X display for a test's windows: Xvfb on a display number it picks itself, no TCP,
// DISPLAY set for the life of the object (child processes inherit it). Started with -noreset:
// by default the server resets when its last client leaves, and a program connecting while it
// resets (the next one a test starts, just after a window closed) is refused.
#include <memory>
#include <string>

#include "platform/child_process.hpp"
#include "support/started_daemon.hpp"
#include "support/temp_folder.hpp"

namespace brovik::testing {

class PrivateDisplay {
 public:
  PrivateDisplay() {
    const auto number = start_daemon(
        "/usr/bin/Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x1024x24"}, server_);
    if (!number) return;
    display_ = std::make_unique<ScopedEnv>("DISPLAY", ":" + *number);
  }
  bool ok() const { return display_ != nullptr; }

 private:
  std::unique_ptr<platform::ChildProcess> server_;
  std::unique_ptr<ScopedEnv> display_;
};

}  // namespace brovik::testing
