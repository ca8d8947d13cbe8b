#include "platform/digest.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/child_process.hpp"

namespace brovik::platform {
namespace {

TEST(Sha256, GivesTheStandardsTestVectorsInLowerCaseHex) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex(std::string_view("a\0b", 3)).size(), 64u);
}

// A detached worker may still be ending when the process exits. LeakSanitizer fails the stand-in
// (a non-zero code or SIGABRT) when the thread's OpenSSL state is left behind, as it is when
// OpenSSL's exit handler has torn the library down before the thread ends.
TEST(Sha256, AThreadThatEndsWhileTheProcessExitsLeavesNothingBehind) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only a leak-checked build can see what the thread leaves";
#endif
  const std::string args[] = {"digest-late"};
  auto child = ChildProcess::start(BROVIK_CHILD_STAND_IN, args, ProcessGroup::Own);
  ASSERT_TRUE(child.has_value());
  child->input().reset();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!child->has_ended().value() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const ChildExit ended = child->end();
  EXPECT_EQ(ended.code, std::optional<int>(0));
  EXPECT_EQ(ended.signal, std::nullopt);
}

}  // namespace
}  // namespace brovik::platform
