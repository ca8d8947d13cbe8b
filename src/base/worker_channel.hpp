#pragma once
// What every worker shares with the window besides its messages: the two bounded channels,
// the capacities they are made with, and the redraw handle through which a worker asks the
// window to draw again after it has answered. The window keeps one `WorkerEnds` per worker and
// never waits on it; the worker keeps the `WorkerSide` and blocks on both of its ends.
//
// A worker's loop ends when the window is gone: its command channel closes (the window
// dropped the sender) or an answer cannot be delivered (the window dropped the receiver).
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include "base/channel.hpp"

namespace brovik {

// The window's side of "draw again soon". Any thread may call it at any time, also after the
// window has closed; the window implements it.
class RedrawRequest {
 public:
  virtual ~RedrawRequest() = default;
  virtual void request_redraw() = 0;
};

// Each worker holds a clone for its whole life.
using GuiContext = std::shared_ptr<RedrawRequest>;

// How many messages each channel holds. A command beyond these is refused at once and the
// window tells the cashier the worker is busy; an answer beyond them waits in its worker.
namespace worker_capacity {
inline constexpr std::size_t main_commands = 2;
inline constexpr std::size_t main_events = 2;
inline constexpr std::size_t checkout_commands = 1;
inline constexpr std::size_t checkout_events = 1;
inline constexpr std::size_t fiscal_commands = 1;
inline constexpr std::size_t fiscal_events = 1;
inline constexpr std::size_t print_commands = 1;
inline constexpr std::size_t print_events = 1;
inline constexpr std::size_t photo_requests = 1;
inline constexpr std::size_t photo_preloads = 1;
inline constexpr std::size_t media_events = 2;
}  // namespace worker_capacity

// The window's ends: it sends with `try_send` and drains with `try_receive`.
template <class Command, class Event>
struct WorkerEnds {
  Sender<Command> commands;
  Receiver<Event> events;
};

// The worker's ends and its redraw handle.
template <class Command, class Event>
class WorkerSide {
 public:
  WorkerSide(Receiver<Command> commands, Sender<Event> events, GuiContext gui)
      : commands_(std::move(commands)), events_(std::move(events)), gui_(std::move(gui)) {}

  // The next command; none once the window has dropped its sender and nothing is queued.
  std::optional<Command> next() { return commands_.receive(); }
  Receiver<Command>& commands() { return commands_; }

  // Waits until the window has room for the answer, then asks it to draw again. False when the
  // window has dropped its receiver: the answer is lost and the loop should end.
  bool answer(Event event) {
    if (!events_.send(std::move(event))) return false;
    if (gui_) gui_->request_redraw();
    return true;
  }

 private:
  Receiver<Command> commands_;
  Sender<Event> events_;
  GuiContext gui_;
};

// Both channels of one worker, with the capacities of `worker_capacity`.
template <class Command, class Event>
std::pair<WorkerEnds<Command, Event>, WorkerSide<Command, Event>> make_worker_channels(std::size_t command_capacity,
                                                                                     std::size_t event_capacity,
                                                                                     GuiContext gui) {
  auto [command_sender, command_receiver] = make_channel<Command>(command_capacity);
  auto [event_sender, event_receiver] = make_channel<Event>(event_capacity);
  return {WorkerEnds<Command, Event>{std::move(command_sender), std::move(event_receiver)},
          WorkerSide<Command, Event>(std::move(command_receiver), std::move(event_sender), std::move(gui))};
}

}  // namespace brovik
