#pragma once
// The main worker driven the way the window drives it: commands go with a non-blocking try,
// events are drained without waiting each time the worker asks for a redraw. The worker's
// clock is one the test moves by hand, so the 30 s pass interval passes in no time at all.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "worker/main_worker.hpp"

namespace brovik::worker {

// The window's redraw: counted, and waking whoever waits for the next one.
class RecordingGui final : public GuiContext {
 public:
  void request_redraw() override {
    {
      std::lock_guard lock(mutex_);
      ++requests_;
    }
    redrawn_.notify_all();
  }
  // Waits until more than `seen` requests came, or the time runs out; the count then.
  std::uint64_t wait_beyond(std::uint64_t seen, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    redrawn_.wait_for(lock, limit, [&] { return requests_ > seen; });
    return requests_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable redrawn_;
  std::uint64_t requests_ = 0;
};

// Monotonic time that moves only when the test says so. A wait for a command looks at the
// channel in short real slices and ends once the hand-moved time has reached its deadline.
class ManualClock final : public WorkerClock {
 public:
  time_point now() override { return start_ + std::chrono::milliseconds(elapsed_ms_.load()); }
  Received<MainCommand> wait_for_command(Receiver<MainCommand>& commands, time_point deadline) override {
    for (;;) {
      auto got = commands.receive_for(std::chrono::milliseconds(2));
      if (got.value || got.closed || now() >= deadline) return got;
    }
  }
  void advance(std::chrono::seconds by) { elapsed_ms_ += std::chrono::milliseconds(by).count(); }

 private:
  const time_point start_ = std::chrono::steady_clock::now();
  std::atomic<std::int64_t> elapsed_ms_{0};
};

// The window's end of the two channels, with the worker's thread joined at the end.
class WindowSide {
 public:
  explicit WindowSide(MainWorkerOptions options = {}) {
    options.gui = gui_;
    options.clock = clock_;
    auto [command_sender, command_receiver] = make_channel<MainCommand>(kMainChannelCapacity);
    auto [event_sender, event_receiver] = make_channel<MainEvent>(kMainChannelCapacity);
    commands_.emplace(std::move(command_sender));
    events_ = std::move(event_receiver);
    thread_ = std::thread(main_worker_loop, std::move(command_receiver), std::move(event_sender), std::move(options));
  }
  WindowSide(const WindowSide&) = delete;
  WindowSide& operator=(const WindowSide&) = delete;
  ~WindowSide() { close(); }

  // As the window sends: never waits, false when the channel is full or the worker gone.
  bool send(MainCommand command) { return commands_ && commands_->try_send(std::move(command)) == TrySend::Sent; }

  // The next event, drained as a frame drains them; none when no event came in `limit`.
  std::optional<MainEvent> next(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    std::uint64_t seen = 0;
    for (;;) {
      auto got = events_.try_receive();
      if (got.value) return std::move(got.value);
      if (got.closed || std::chrono::steady_clock::now() >= give_up) return std::nullopt;
      seen = gui_->wait_beyond(seen, std::chrono::milliseconds(50));
    }
  }
  // The next event that is not a progress notice; the notices on the way are kept.
  std::optional<MainEvent> next_answer() {
    for (;;) {
      auto event = next();
      if (!event) return event;
      if (auto* p = std::get_if<event::CatalogProgress>(&*event)) {
        progress.push_back(p->progress);
        continue;
      }
      return event;
    }
  }
  // The next answer, which must be an `E`.
  template <class E>
  std::optional<E> expect() {
    auto event = next_answer();
    if (!event) {
      ADD_FAILURE() << "no event came";
      return std::nullopt;
    }
    if (!std::holds_alternative<E>(*event)) {
      ADD_FAILURE() << "another event came first: variant " << event->index();
      return std::nullopt;
    }
    return std::get<E>(std::move(*event));
  }

  // The window closes: both its ends go, and the worker's thread ends within its wait.
  void close() {
    commands_.reset();
    events_ = Receiver<MainEvent>();
    if (thread_.joinable()) thread_.join();
  }

  ManualClock& clock() { return *clock_; }
  std::vector<api::ImportProgress> progress;

 private:
  std::shared_ptr<RecordingGui> gui_ = std::make_shared<RecordingGui>();
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
  std::optional<Sender<MainCommand>> commands_;
  Receiver<MainEvent> events_;
  std::thread thread_;
};

}  // namespace brovik::worker
