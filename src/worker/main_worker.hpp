#pragma once
// The main worker: the one thread that talks to the Brovik web service for the window. It
// owns the HTTP client and the cashier's session, restores the saved session at start, serves
// the window's commands one at a time, and while signed in sends the outbox every 30 s on its
// own. After every answer it decides whether the saved session is written again or its
// restore switched off. It never touches the window's state: it sends events and asks for a
// redraw.
#include <chrono>
#include <memory>
#include <optional>

#include "api/session.hpp"
#include "base/channel.hpp"
#include "base/worker_channel.hpp"
#include "platform/child_job.hpp"
#include "worker/messages.hpp"

namespace brovik::worker {

// The window's side of a redraw, the one every worker asks: any thread may ask, the window
// redraws soon after.
using GuiContext = ::brovik::RedrawRequest;

// The worker's sense of time: the monotonic clock its pass deadline is read from, and the
// wait for a command until that deadline. Tests give one they move by hand.
class WorkerClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~WorkerClock() = default;
  virtual time_point now() = 0;
  // A command, the channel closed, or neither once the deadline has passed.
  virtual Received<MainCommand> wait_for_command(Receiver<MainCommand>& commands, time_point deadline) = 0;
};

// The steady clock and a plain timed wait on the channel.
std::shared_ptr<WorkerClock> steady_worker_clock();

// The time between two automatic sending passes.
inline constexpr std::chrono::seconds kSendingInterval{30};

struct MainWorkerOptions {
  std::shared_ptr<GuiContext> gui;
  std::shared_ptr<WorkerClock> clock = steady_worker_clock();
  // The wall clock of the session's expiry times and the outbox's attempts; none: the system's.
  api::UnixClock unix_clock = nullptr;
  // The Yandex sign-in child; none: the program's own executable in its "--yandex-auth" mode.
  std::optional<platform::ChildCommand> yandex_child;
};

struct MainWorkerChannels {
  Sender<MainCommand> commands;
  Receiver<MainEvent> events;
};

// Creates both channels and starts the worker's thread, detached: it ends by itself once the
// window has dropped either of its ends. A thread that cannot be started ends the program.
MainWorkerChannels spawn_main_worker(std::shared_ptr<GuiContext> gui);
MainWorkerChannels spawn_main_worker(MainWorkerOptions options);

// The thread's body; returns when the window's end of either channel is gone.
void main_worker_loop(Receiver<MainCommand> commands, Sender<MainEvent> events, MainWorkerOptions options);

}  // namespace brovik::worker
