#pragma once
// A child job's own deadline. A driver call that hangs must not hold the register journal's
// lock for ever, and the parent's kill at its deadline does not reach a child whose parent
// has gone, so the child ends itself: when the watchdog's time has passed, the system kills
// the process with SIGKILL, whatever it is doing then (a hung library call included, and a
// handler the vendor's library may have installed cannot stop it). The parent's life plays
// no part: an orphan that finishes in time still writes down what the register did.
#include <chrono>

#include "base/result.hpp"

namespace brovik::platform {

class ProcessWatchdog {
 public:
  // Armed on the monotonic clock, so a change of the wall clock does not move it. Fails with
  // the system's error number.
  static Result<ProcessWatchdog, int> arm(std::chrono::milliseconds after);

  ProcessWatchdog(const ProcessWatchdog&) = delete;
  ProcessWatchdog& operator=(const ProcessWatchdog&) = delete;
  ProcessWatchdog(ProcessWatchdog&& other) noexcept;
  ProcessWatchdog& operator=(ProcessWatchdog&&) = delete;
  // Disarms it.
  ~ProcessWatchdog();

 private:
  explicit ProcessWatchdog(void* timer) : timer_(timer), armed_(true) {}
  void* timer_ = nullptr;  // timer_t, kept out of this header
  bool armed_ = false;
};

// A write to a reader that has gone is then an error of that write, not the end of the
// process: a child job whose parent has gone still ends by itself with its usual code.
void ignore_broken_pipe();

}  // namespace brovik::platform
