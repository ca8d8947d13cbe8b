#pragma once
// The stand-in child of the tests (child_stand_in.cpp), and checks on processes it leaves.
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_job.hpp"

namespace brovik::testing {

inline platform::ChildCommand stand_in(std::vector<std::string> args) {
  return platform::ChildCommand{BROVIK_CHILD_STAND_IN, std::move(args)};
}

inline platform::ChildJobLimits quick_limits(std::chrono::milliseconds deadline, std::size_t cap) {
  platform::ChildJobLimits limits;
  limits.deadline = deadline;
  limits.poll = std::chrono::milliseconds(5);
  limits.reply_cap = cap;
  return limits;
}

// The process number on the first line of a reply, or -1.
inline pid_t first_line_pid(std::string_view reply) {
  const std::string line(reply.substr(0, reply.find('\n')));
  try {
    return static_cast<pid_t>(std::stol(line));
  } catch (...) {
    return -1;
  }
}

// True once the process no longer runs: gone, or a zombie its new parent has not reaped yet.
// Waits up to a generous bound, since a kill takes effect a moment after it is sent.
inline bool ends_soon(pid_t pid) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < give_up) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const std::size_t paren = line.rfind(')');
    if (paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// True when `pid` is no child of ours left to reap.
inline bool reaped(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
}

}  // namespace brovik::testing
