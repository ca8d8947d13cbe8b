#include "base/channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace brovik {
namespace {

using namespace std::chrono_literals;

// Generous: a test only checks that a blocked call ENDS, never how fast.
constexpr auto kEnds = 30s;

TEST(Channel, HoldsExactlyItsCapacityAndRefusesTheNextWithoutWaiting) {
  for (std::size_t capacity : {1u, 2u}) {
    SCOPED_TRACE(capacity);
    auto [tx, rx] = make_channel<int>(capacity);
    for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(tx.try_send(static_cast<int>(i)), TrySend::Sent);
    EXPECT_EQ(tx.try_send(99), TrySend::Full);
    for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(rx.try_receive().value, static_cast<int>(i));
    const Received<int> none = rx.try_receive();
    EXPECT_FALSE(none.value.has_value());
    EXPECT_FALSE(none.closed);
    EXPECT_EQ(tx.try_send(5), TrySend::Sent);  // room again once drained
  }
}

TEST(Channel, DroppingTheReceiverFailsEverySendAndReleasesWhatWasQueued) {
  auto [tx, rx] = make_channel<std::shared_ptr<int>>(2);
  auto queued = std::make_shared<int>(7);
  ASSERT_EQ(tx.try_send(queued), TrySend::Sent);
  EXPECT_EQ(queued.use_count(), 2);
  { auto gone = std::move(rx); }
  EXPECT_EQ(queued.use_count(), 1);
  EXPECT_EQ(tx.try_send(queued), TrySend::Closed);
  EXPECT_FALSE(tx.send(queued));
}

TEST(Channel, ABlockedSendFailsWhenTheReceiverGoes) {
  auto [tx, rx] = make_channel<int>(1);
  ASSERT_EQ(tx.try_send(1), TrySend::Sent);
  auto blocked = std::async(std::launch::async, [tx = std::move(tx)]() mutable { return tx.send(2); });
  { auto gone = std::move(rx); }
  ASSERT_EQ(blocked.wait_for(kEnds), std::future_status::ready);
  EXPECT_FALSE(blocked.get());
}

TEST(Channel, ReceiverDrainsWhatIsQueuedBeforeItSeesTheSendersGone) {
  auto [tx, rx] = make_channel<std::string>(2);
  auto copy = tx;
  ASSERT_EQ(tx.try_send("a"), TrySend::Sent);
  ASSERT_EQ(copy.try_send("b"), TrySend::Sent);
  { auto gone = std::move(tx); }
  EXPECT_FALSE(rx.try_receive().closed);  // one sender is still there
  { auto gone = std::move(copy); }
  EXPECT_EQ(rx.receive(), "b");
  const Received<std::string> end = rx.try_receive();
  EXPECT_FALSE(end.value.has_value());
  EXPECT_TRUE(end.closed);
  EXPECT_EQ(rx.receive(), std::nullopt);
}

TEST(Channel, TimedReceiveTellsATimeOutFromAClosedChannel) {
  auto [tx, rx] = make_channel<int>(1);
  const Received<int> waited = rx.receive_for(20ms);
  EXPECT_FALSE(waited.value.has_value());
  EXPECT_FALSE(waited.closed);
  ASSERT_EQ(tx.try_send(3), TrySend::Sent);
  EXPECT_EQ(rx.receive_for(kEnds).value, 3);
  { auto gone = std::move(tx); }
  const Received<int> closed = rx.receive_for(kEnds);
  EXPECT_FALSE(closed.value.has_value());
  EXPECT_TRUE(closed.closed);
}

TEST(Channel, ATimedWaitIsWokenByTheLastSenderLeaving) {
  auto [tx, rx] = make_channel<int>(1);
  auto waiting = std::async(std::launch::async, [rx = std::move(rx)]() mutable { return rx.receive_for(kEnds); });
  std::this_thread::sleep_for(10ms);
  { auto gone = std::move(tx); }
  ASSERT_EQ(waiting.wait_for(kEnds), std::future_status::ready);
  EXPECT_TRUE(waiting.get().closed);
}

// A worker of two channels sleeps on one bell: each message and the last sender's leaving ring
// it, and nothing else does.
TEST(Channel, ABellSharedByTwoChannelsRingsForEachMessageAndForTheLastSenderLeaving) {
  auto bell = std::make_shared<Doorbell>();
  auto [requests, request_rx] = make_channel<int>(1, bell);
  auto [lists, list_rx] = make_channel<int>(1, bell);
  EXPECT_EQ(bell->rings(), 0u);
  ASSERT_EQ(requests.try_send(1), TrySend::Sent);
  ASSERT_TRUE(lists.send(2));
  EXPECT_EQ(bell->rings(), 2u);
  EXPECT_EQ(requests.try_send(3), TrySend::Full);  // refused: nothing new to wake for
  EXPECT_EQ(request_rx.try_receive().value, 1);
  EXPECT_EQ(list_rx.try_receive().value, 2);
  EXPECT_EQ(bell->rings(), 2u);  // taking does not ring
  { auto copy = requests; }
  EXPECT_EQ(bell->rings(), 2u);  // a copy leaving is not the end of the channel
  { auto gone = std::move(requests); }
  EXPECT_EQ(bell->rings(), 3u);
}

TEST(Channel, ASleepOnTheBellEndsAtTheNextRingAndNotBefore) {
  auto bell = std::make_shared<Doorbell>();
  auto [tx, rx] = make_channel<int>(1, bell);
  // A ring that came after the count was read, before the sleep, is not lost.
  const std::uint64_t seen = bell->rings();
  ASSERT_EQ(tx.try_send(1), TrySend::Sent);
  EXPECT_EQ(bell->wait_past(seen), seen + 1);

  std::atomic<bool> woke{false};
  const std::uint64_t now = bell->rings();
  auto sleeper = std::async(std::launch::async, [&] {
    bell->wait_past(now);
    woke = true;
  });
  EXPECT_EQ(sleeper.wait_for(50ms), std::future_status::timeout);
  EXPECT_FALSE(woke);
  { auto gone = std::move(tx); }
  ASSERT_EQ(sleeper.wait_for(kEnds), std::future_status::ready);
  EXPECT_TRUE(woke);
}

// The shape of every worker: block on commands, answer each with a blocking send, end when
// the window's sender is gone. The window side never blocks.
TEST(Channel, WorkerLoopAnswersEveryCommandAndEndsWhenTheSendersAreDropped) {
  auto [commands, worker_commands] = make_channel<int>(1);
  auto [worker_events, events] = make_channel<int>(1);
  std::thread worker([rx = std::move(worker_commands), tx = std::move(worker_events)]() mutable {
    while (auto command = rx.receive()) {
      if (!tx.send(*command * 10)) return;
    }
  });

  constexpr int kCommands = 200;
  std::vector<int> answers;
  int sent = 0;
  const auto give_up = std::chrono::steady_clock::now() + kEnds;
  while (answers.size() < kCommands && std::chrono::steady_clock::now() < give_up) {
    if (sent < kCommands && commands.try_send(sent) == TrySend::Sent) ++sent;
    while (auto got = events.try_receive().value) answers.push_back(*got);
    std::this_thread::yield();
  }
  { auto gone = std::move(commands); }
  worker.join();

  ASSERT_EQ(answers.size(), static_cast<std::size_t>(kCommands));
  for (int i = 0; i < kCommands; ++i) EXPECT_EQ(answers[i], i * 10);
  EXPECT_TRUE(events.try_receive().closed);  // the worker's sender went with its thread
}

TEST(Channel, ManySendersDeliverEveryMessageOnce) {
  auto [tx, rx] = make_channel<int>(2);
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([t, sender = tx]() mutable {
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(sender.send(t * kEach + i));
    });
  }
  { auto gone = std::move(tx); }
  std::vector<int> seen(kThreads * kEach, 0);
  while (auto got = rx.receive()) ++seen[*got];
  for (auto& s : senders) s.join();
  for (int count : seen) ASSERT_EQ(count, 1);
}

}  // namespace
}  // namespace brovik
