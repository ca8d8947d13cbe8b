#pragma once
// A doorbell: how a worker that takes from more than one channel sleeps until any of them has
// something for it, without waking on a timer. Each channel made with the bell rings it after
// every message it queues and when its last sender goes.
//
// The worker reads `rings()` before it looks into its channels and, when it found nothing,
// sleeps in `wait_past` with what it read: a ring between the look and the sleep is not lost,
// because the count has already moved past it.
//
// Invariant: the count only grows.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace brovik {

class Doorbell {
 public:
  std::uint64_t rings() const {
    std::lock_guard lock(mutex_);
    return rings_;
  }

  void ring() {
    {
      std::lock_guard lock(mutex_);
      ++rings_;
    }
    rung_.notify_all();
  }

  // Sleeps until the bell has rung since `seen` was read; returns the count then.
  std::uint64_t wait_past(std::uint64_t seen) {
    std::unique_lock lock(mutex_);
    rung_.wait(lock, [&] { return rings_ != seen; });
    return rings_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable rung_;
  std::uint64_t rings_ = 0;
};

}  // namespace brovik
