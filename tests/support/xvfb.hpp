#pragma once
// A private X display for a test's windows: Xvfb on a display number it picks itself, no TCP,
// DISPLAY set for the life of the object (child processes inherit it).
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/child_process.hpp"
#include "support/temp_folder.hpp"

namespace brovik::testing {

class PrivateDisplay {
 public:
  PrivateDisplay() {
    const std::vector<std::string> args{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"};
    auto started = platform::ChildProcess::start("/usr/bin/Xvfb", args, platform::ProcessGroup::Own);
    if (!started) return;
    server_ = std::make_unique<platform::ChildProcess>(std::move(started).value());
    std::string number;
    pollfd p{server_->output().get(), POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 20'000) == 1 && ::read(p.fd, &c, 1) == 1 && c != '\n') number.push_back(c);
    if (number.empty()) return;
    display_ = std::make_unique<ScopedEnv>("DISPLAY", ":" + number);
  }
  bool ok() const { return display_ != nullptr; }

 private:
  std::unique_ptr<platform::ChildProcess> server_;
  std::unique_ptr<ScopedEnv> display_;
};

}  // namespace brovik::testing
