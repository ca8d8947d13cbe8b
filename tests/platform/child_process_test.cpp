#include "platform/child_process.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <string>

#include "platform/stand_in.hpp"

namespace brovik::platform {
namespace {

using testing::first_line_pid;
using testing::reaped;

std::string read_line(int fd) {
  std::string line;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

TEST(ChildProcess, AChildStillRunningWhenItsOwnerGoesIsKilledAndReaped) {
  const std::string args[] = {"hang"};
  pid_t pid = -1;
  {
    auto child = ChildProcess::start(BROVIK_CHILD_STAND_IN, args, ProcessGroup::Own);
    ASSERT_TRUE(child.has_value());
    pid = first_line_pid(read_line(child->output().get()));
    ASSERT_EQ(pid, child->pid());
    EXPECT_EQ(::getpgid(pid), pid);  // it leads a group of its own
    const auto ended = child->has_ended();
    ASSERT_TRUE(ended.has_value());
    EXPECT_FALSE(*ended);
  }
  EXPECT_TRUE(reaped(pid));
}

TEST(ChildProcess, AnEndedChildIsSeenWithoutBeingReapedThenReapedOnce) {
  const std::string args[] = {"exit", "5"};
  auto child = ChildProcess::start(BROVIK_CHILD_STAND_IN, args, ProcessGroup::Callers);
  ASSERT_TRUE(child.has_value());
  EXPECT_EQ(::getpgid(child->pid()), ::getpgrp());
  child->input().reset();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!child->has_ended().value() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const pid_t pid = child->pid();
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT), 0);
  EXPECT_EQ(info.si_pid, pid) << "seen ended, and still ours to reap";
  const ChildExit first = child->end();
  EXPECT_EQ(first.code, 5);
  EXPECT_TRUE(reaped(pid));
  EXPECT_EQ(child->end().code, 5);  // a second end changes nothing
}

// What a waiter polls beside the reply pipe, so a child that ends is seen at once.
TEST(ChildProcess, TheExitWatchTurnsReadableWhenTheChildEndsAndNotBefore) {
  const std::string hang[] = {"hang"};
  auto running = ChildProcess::start(BROVIK_CHILD_STAND_IN, hang, ProcessGroup::Own);
  ASSERT_TRUE(running.has_value());
  ASSERT_GT(read_line(running->output().get()).size(), 0u);  // it has started
  ASSERT_GE(running->exit_watch(), 0);
  pollfd still{running->exit_watch(), POLLIN, 0};
  EXPECT_EQ(::poll(&still, 1, 0), 0);

  const std::string args[] = {"exit", "4"};
  auto child = ChildProcess::start(BROVIK_CHILD_STAND_IN, args, ProcessGroup::Own);
  ASSERT_TRUE(child.has_value());
  child->input().reset();
  ASSERT_GE(child->exit_watch(), 0);
  pollfd ended{child->exit_watch(), POLLIN, 0};
  ASSERT_EQ(::poll(&ended, 1, -1), 1);  // waits for nothing but the end itself
  EXPECT_TRUE(child->has_ended().value());
  EXPECT_EQ(child->end().code, 4);
  EXPECT_EQ(child->exit_watch(), -1);  // closed with the reaping
}

TEST(ChildProcess, StartingIgnoresSigpipeForTheRestOfTheProcess) {
  const std::string args[] = {"exit", "0"};
  ASSERT_TRUE(ChildProcess::start(BROVIK_CHILD_STAND_IN, args, ProcessGroup::Own).has_value());
  struct sigaction now {};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace brovik::platform
