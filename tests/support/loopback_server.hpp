#pragma once
// A server of the tests' own (a Python stand-in) started as a real child in its own process
// group, which prints the loopback port it listens on as its first line; it is killed, with
// whatever it started, when the object goes. And a hold on a loopback port while such a server
// is started again on it.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/child_process.hpp"
#include "platform/unique_fd.hpp"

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

// A port of 127.0.0.1 held by a bound socket that never listens, beside a server that lets the
// same user share its port (SO_REUSEPORT): while the server is gone, no other process can bind
// the port, and the kernel refuses every connection to it.
class PortHolder {
 public:
  PortHolder() = default;
  explicit PortHolder(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    held_ = fd_.valid() && ::setsockopt(fd_.get(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) == 0 &&
            ::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  bool holds() const { return held_; }

 private:
  platform::UniqueFd fd_;
  bool held_ = false;
};

}  // namespace brovik::testing
