#pragma once
// A helper daemon of a test (a bus, a keyring, a display server) started as an owned child,
// and the first line it writes once it is ready (an address, a display number).
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.hpp"

namespace brovik::testing {

// Starts `program` in its own process group (ended with the returned handle) and reads its
// first output line, waiting up to 20 s; none when it did not start or wrote no line.
inline std::optional<std::string> start_daemon(const std::string& program, const std::vector<std::string>& args,
                                               std::unique_ptr<platform::ChildProcess>& handle) {
  auto started = platform::ChildProcess::start(program, args, platform::ProcessGroup::Own);
  if (!started) return std::nullopt;
  handle = std::make_unique<platform::ChildProcess>(std::move(started).value());
  std::string line;
  pollfd p{handle->output().get(), POLLIN, 0};
  char c = 0;
  while (::poll(&p, 1, 20'000) == 1 && ::read(p.fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  if (line.empty()) return std::nullopt;
  return line;
}

}  // namespace brovik::testing
