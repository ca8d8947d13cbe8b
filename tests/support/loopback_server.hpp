#pragma once
// A server of the tests' own (a Python stand-in) started as a real child in its own process
// group, which prints the loopback port it listens on as its first line; it is killed, with
// whatever it started, when the object goes.
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/child_process.hpp"

namespace brovik::testing {

class LoopbackServer {
 public:
  LoopbackServer() = default;
  explicit LoopbackServer(const std::vector<std::string>& args) {
    auto started = platform::ChildProcess::start("/usr/bin/python3", args, platform::ProcessGroup::Own);
    if (!started) return;
    server_ = std::make_unique<platform::ChildProcess>(std::move(started).value());
    // A generous bound for a slow start on a loaded machine.
    std::string line;
    pollfd p{server_->output().get(), POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 30'000) == 1 && ::read(p.fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    port_ = static_cast<std::uint16_t>(std::atoi(line.c_str()));
  }
  std::uint16_t port() const { return port_; }  // 0 when it did not start

 private:
  std::unique_ptr<platform::ChildProcess> server_;
  std::uint16_t port_ = 0;
};

}  // namespace brovik::testing
