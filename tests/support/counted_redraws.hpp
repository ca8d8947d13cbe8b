#pragma once
// A window that only counts the redraws its workers ask for.
#include <atomic>
#include <chrono>
#include <thread>

#include "base/worker_channel.hpp"

namespace brovik::testing {

class CountedRedraws : public RedrawRequest {
 public:
  void request_redraw() override { ++count; }
  // A worker asks for the redraw just after the answer is in the channel, so the window may
  // hold the answer a moment before the request arrives.
  bool saw_one_within(std::chrono::seconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (count.load() == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return count.load() > 0;
  }
  std::atomic<int> count{0};
};

}  // namespace brovik::testing
