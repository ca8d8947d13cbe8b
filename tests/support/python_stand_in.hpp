#pragma once
// A stand-in server written in Python, started as a real child of the test: its first line
// on standard output is the port it listens on; it ends with its handle.
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/child_process.hpp"

namespace brovik::testing {

class PythonStandIn {
 public:
  explicit PythonStandIn(const std::vector<std::string>& args) {
    auto started = platform::ChildProcess::start("/usr/bin/python3", args, platform::ProcessGroup::Own);
    if (!started) return;
    child_ = std::make_unique<platform::ChildProcess>(std::move(started).value());
    // A generous bound for a slow start.
    std::string line;
    pollfd p{child_->output().get(), POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 30'000) == 1 && ::read(p.fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    port_ = static_cast<std::uint16_t>(std::atoi(line.c_str()));
  }
  std::uint16_t port() const { return port_; }

 private:
  std::unique_ptr<platform::ChildProcess> child_;
  std::uint16_t port_ = 0;
};

}  // namespace brovik::testing
