#pragma once
// A bounded channel between threads: the window talks to each worker through a pair of
// them. The window must never wait, so it sends with `try_send` and drains with
// `try_receive`; a worker blocks in `receive` (or `receive_until`, the main worker's 30 s
// wait) and answers with `send`, which waits for room. Either side learns that the other has
// gone: when every sender is dropped the receiver drains what is queued and then sees the
// channel closed, which ends a worker's loop; when the receiver is dropped every send fails
// and whatever was queued is released at once.
//
// Invariants, checked in debug builds: the queue never holds more than its capacity; once
// the receiver is gone the queue stays empty; the capacity is at least 1.
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/doorbell.hpp"

namespace brovik {

enum class TrySend {
  Sent,
  Full,    // the receiver is there but the queue holds `capacity` messages
  Closed,  // the receiver is gone; nothing will ever be received
};

// What a non-blocking or time-limited receive found: a message, nothing yet, or nothing
// ever again (every sender gone and the queue drained).
template <class T>
struct Received {
  std::optional<T> value;
  bool closed = false;
};

namespace channel_detail {

template <class T>
struct State {
  State(std::size_t cap, std::shared_ptr<Doorbell> bell) : capacity(cap), doorbell(std::move(bell)) {
    assert(capacity >= 1);
  }

  // Rung outside the channel's lock, after the change it announces is in place.
  void ring() const {
    if (doorbell) doorbell->ring();
  }

  void check() const {
    assert(queue.size() <= capacity);
    assert(receiver_alive || queue.empty());
  }

  std::mutex mutex;
  std::condition_variable not_empty;
  std::condition_variable not_full;
  std::deque<T> queue;
  const std::size_t capacity;
  const std::shared_ptr<Doorbell> doorbell;  // may be none
  std::size_t senders = 1;
  bool receiver_alive = true;
};

}  // namespace channel_detail

template <class T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
  // Each copy counts as a sender of its own: the channel closes when the last one goes.
  Sender(const Sender& other) : state_(other.state_) {
    if (state_) {
      std::lock_guard lock(state_->mutex);
      ++state_->senders;
    }
  }
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(Sender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Sender() { release(); }

  // Never waits. A message that is not sent is dropped with the call.
  TrySend try_send(T message) {
    if (!state_) return TrySend::Closed;
    std::unique_lock lock(state_->mutex);
    state_->check();
    if (!state_->receiver_alive) return TrySend::Closed;
    if (state_->queue.size() >= state_->capacity) return TrySend::Full;
    state_->queue.push_back(std::move(message));
    lock.unlock();
    state_->not_empty.notify_one();
    state_->ring();
    return TrySend::Sent;
  }

  // Waits for room; false when the receiver is gone (before or while waiting).
  bool send(T message) {
    if (!state_) return false;
    std::unique_lock lock(state_->mutex);
    state_->not_full.wait(lock, [&] {
      return !state_->receiver_alive || state_->queue.size() < state_->capacity;
    });
    state_->check();
    if (!state_->receiver_alive) return false;
    state_->queue.push_back(std::move(message));
    lock.unlock();
    state_->not_empty.notify_one();
    state_->ring();
    return true;
  }

 private:
  void release() {
    if (!state_) return;
    bool last = false;
    {
      std::lock_guard lock(state_->mutex);
      assert(state_->senders > 0);
      last = --state_->senders == 0;
    }
    if (last) {
      state_->not_empty.notify_all();
      state_->ring();
    }
    state_.reset();
  }

  std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Receiver() { release(); }

  // Never waits.
  Received<T> try_receive() {
    if (!state_) return {std::nullopt, true};
    std::unique_lock lock(state_->mutex);
    return take(lock);
  }

  // Waits for a message; none once every sender is gone and the queue is drained.
  std::optional<T> receive() {
    if (!state_) return std::nullopt;
    std::unique_lock lock(state_->mutex);
    state_->not_empty.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
    return take(lock).value;
  }

  // Waits for a message until `deadline`; neither a value nor `closed` means the time ran out.
  template <class Clock, class Duration>
  Received<T> receive_until(std::chrono::time_point<Clock, Duration> deadline) {
    if (!state_) return {std::nullopt, true};
    std::unique_lock lock(state_->mutex);
    state_->not_empty.wait_until(lock, deadline,
                                 [&] { return !state_->queue.empty() || state_->senders == 0; });
    return take(lock);
  }

  template <class Rep, class Period>
  Received<T> receive_for(std::chrono::duration<Rep, Period> wait) {
    return receive_until(std::chrono::steady_clock::now() + wait);
  }

 private:
  Received<T> take(std::unique_lock<std::mutex>& lock) {
    state_->check();
    if (state_->queue.empty()) return {std::nullopt, state_->senders == 0};
    Received<T> got{std::move(state_->queue.front()), false};
    state_->queue.pop_front();
    lock.unlock();
    state_->not_full.notify_one();
    return got;
  }

  void release() {
    if (!state_) return;
    std::deque<T> dropped;  // released outside the lock: a message may be slow to destroy
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      dropped.swap(state_->queue);
      state_->check();
    }
    state_->not_full.notify_all();
    state_.reset();
  }

  std::shared_ptr<channel_detail::State<T>> state_;
};

// A channel that holds at most `capacity` (at least 1) messages; `doorbell`, when given, is
// rung by every message queued and by the last sender's leaving.
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity, std::shared_ptr<Doorbell> doorbell = nullptr) {
  auto state = std::make_shared<channel_detail::State<T>>(capacity, std::move(doorbell));
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace brovik
