#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/process_watchdog.hpp"

namespace brovik::platform {

static_assert(sizeof(timer_t) <= sizeof(void*), "a timer id fits the handle slot");

Result<ProcessWatchdog, int> ProcessWatchdog::arm(std::chrono::milliseconds after) {
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGKILL;
  timer_t timer{};
  if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return fail(errno);
  itimerspec when{};
  const auto ms = std::max<std::chrono::milliseconds::rep>(after.count(), 1);
  when.it_value.tv_sec = static_cast<time_t>(ms / 1000);
  when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1'000'000L;
  if (::timer_settime(timer, 0, &when, nullptr) != 0) {
    const int error = errno;
    ::timer_delete(timer);
    return fail(error);
  }
  void* handle = nullptr;
  std::memcpy(&handle, &timer, sizeof timer);
  return ProcessWatchdog(handle);
}

ProcessWatchdog::ProcessWatchdog(ProcessWatchdog&& other) noexcept
    : timer_(std::exchange(other.timer_, nullptr)), armed_(std::exchange(other.armed_, false)) {}

ProcessWatchdog::~ProcessWatchdog() {
  if (!armed_) return;
  timer_t timer{};
  std::memcpy(&timer, &timer_, sizeof timer);
  ::timer_delete(timer);
}

void ignore_broken_pipe() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace brovik::platform
