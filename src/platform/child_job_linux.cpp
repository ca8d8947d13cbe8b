#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/child_job.hpp"

namespace brovik::platform {
namespace {

using Clock = std::chrono::steady_clock;

bool make_non_blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Milliseconds to hand to poll(), rounded up so that a wait never degenerates into a spin.
int poll_ms(Clock::duration d) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(d, Clock::duration::zero()));
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(ms.count(), 60'000));
}

// Waits until `fd` is ready for `events`, the child has ended (`exit_watch`, where its end
// can be watched, so an end is seen at once rather than at the next look) or `wait` has
// passed; with neither descriptor, sleeps. A negative descriptor is left out of the wait.
void wait_for(int fd, short events, Clock::duration wait, int exit_watch = -1) {
  if (fd < 0 && exit_watch < 0) {
    std::this_thread::sleep_for(wait);
    return;
  }
  pollfd p[2]{{fd, events, 0}, {exit_watch, POLLIN, 0}};
  ::poll(p, 2, poll_ms(wait));  // an interruption only ends this wait early
}

// 0, or the error number of a write that failed or was not taken before `deadline`.
int write_all(int fd, std::string_view bytes, Clock::time_point deadline) {
  if (!make_non_blocking(fd)) return errno;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    const auto now = Clock::now();
    if (now >= deadline) return ETIMEDOUT;
    wait_for(fd, POLLOUT, deadline - now);
  }
  return 0;
}

}  // namespace

Result<ChildJobOutcome, ChildJobError> run_child_job(const ChildCommand& command, const ChildJobLimits& limits,
                                                     Secret request) {
  auto started = ChildProcess::start(command.program, command.args, limits.group);
  if (!started) return fail(ChildJobError{ChildJobStep::Start, started.error()});
  ChildProcess child = std::move(started).value();

  const int written = write_all(child.input().get(), request.view(), Clock::now() + limits.deadline);
  request = Secret();
  if (written != 0) {
    child.end();
    return fail(ChildJobError{ChildJobStep::WriteRequest, written});
  }
  if (limits.input == ChildInput::CloseAfterRequest) child.input().reset();

  if (!make_non_blocking(child.output().get())) {
    const int error = errno;
    child.end();
    return fail(ChildJobError{ChildJobStep::ReadReply, error});
  }
  CappedReader reader(std::move(child.output()), limits.reply_cap, limits.reply_bytes);

  ChildJobOutcome outcome;
  const auto deadline = Clock::now() + limits.deadline;
  for (;;) {
    if (reader.read_available() == CappedReader::State::Failed) break;
    const Result<bool, int> ended = child.has_ended();
    if (ended && *ended) break;
    const auto now = Clock::now();
    if (!ended || now >= deadline) {
      outcome.killed_at_deadline = true;
      break;
    }
    wait_for(reader.fd(), POLLIN, std::min<Clock::duration>(limits.poll, deadline - now), child.exit_watch());
  }

  // Kills what is left (the overdue child, or helpers it left behind) and reaps the child.
  outcome.exit = child.end();
  // What the child wrote before it ended is still in the pipe; a helper that holds the pipe
  // open is not waited for.
  reader.read_available();
  child.input().reset();
  if (reader.state() == CappedReader::State::Failed) return fail(ChildJobError{ChildJobStep::ReadReply, reader.error()});
  outcome.reply = reader.take();
  outcome.over_cap = outcome.reply.size() > limits.reply_cap;
  return outcome;
}

}  // namespace brovik::platform
