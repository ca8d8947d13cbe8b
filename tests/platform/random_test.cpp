#include "platform/random.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace brovik::platform {
namespace {

std::atomic<int> g_alarms{0};
void count_alarm(int) { g_alarms.fetch_add(1, std::memory_order_relaxed); }

// A signal that arrives while the kernel fills a large request cuts the read short (or fails
// it with EINTR when nothing was read yet); the request is only filled whole when the source
// carries on.
TEST(RandomBytes, FillsTheWholeRequestThroughSignals) {
  struct sigaction action {};
  action.sa_handler = count_alarm;  // no SA_RESTART: interrupted calls come back
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
  const itimerval every_200us{{0, 200}, {0, 200}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every_200us, nullptr), 0);

  std::vector<std::uint8_t> buffer(64u << 20, 0);
  const bool filled = random_bytes(buffer);

  const itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
  ASSERT_TRUE(filled);
  EXPECT_GT(g_alarms.load(), 0);
  const auto tail = buffer.end() - 4096;
  EXPECT_TRUE(std::any_of(tail, buffer.end(), [](std::uint8_t b) { return b != 0; }));
}

TEST(RandomBytes, EmptyRequestSucceeds) { EXPECT_TRUE(random_bytes({})); }

}  // namespace
}  // namespace brovik::platform
