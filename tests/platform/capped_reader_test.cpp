/*
 * Tests CappedReader, which drains a pipe into a buffer with a byte cap and reports Open, Done or
 * Failed. The file also covers the child's side of the request cap. For secret bytes the buffer is
 * allocated up front and zeroed when a read fails.
 */
#include "platform/capped_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/stand_in.hpp"

namespace brovik::platform {
namespace {

using testing::quick_limits;
using testing::stand_in;

// The read end is nonblocking, so a read with nothing queued returns at once instead of stalling
// the test.
struct TestPipe {
  TestPipe() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    read = UniqueFd(fds[0]);
    write = UniqueFd(fds[1]);
  }
  // put succeeds only if one write took the whole text.
  bool put(std::string_view s) { return ::write(write.get(), s.data(), s.size()) == static_cast<ssize_t>(s.size()); }
  UniqueFd read;
  UniqueFd write;
};

TEST(CappedReader, StopsAtCapPlusOneAndClosesThePipeOnTheWriter) {
  TestPipe pipe;
  ASSERT_TRUE(pipe.put(std::string(110, 'x')));
  CappedReader reader(std::move(pipe.read), 100, Bytes::Plain);
  // 110 bytes meet a cap of 100. The reader keeps 101, enough to show the input ran over, then
  // closes its end, so fd() is -1.
  EXPECT_EQ(reader.read_available(), CappedReader::State::Done);
  EXPECT_EQ(reader.fd(), -1);
  EXPECT_EQ(reader.take().size(), 101u);
  ::signal(SIGPIPE, SIG_IGN);  // as every process that starts children has it
  errno = 0;
  EXPECT_EQ(::write(pipe.write.get(), "y", 1), -1);
  EXPECT_EQ(errno, EPIPE);
}

TEST(CappedReader, WaitsForMoreUntilTheEndOfTheInput) {
  TestPipe pipe;
  CappedReader reader(std::move(pipe.read), 100, Bytes::Plain);
  ASSERT_TRUE(pipe.put("ab"));
  // Open means more may come; only after the write end closes does the next read see the end and
  // return Done.
  EXPECT_EQ(reader.read_available(), CappedReader::State::Open);
  ASSERT_TRUE(pipe.put("cd"));
  pipe.write.reset();
  EXPECT_EQ(reader.read_available(), CappedReader::State::Done);
  EXPECT_EQ(reader.take().view(), "abcd");
}

// A secret reply is never moved while it grows, and a failed read leaves nothing of it.
TEST(CappedReader, ASecretIsZeroedOnAReadErrorAndNeverCopiedWhileItGrows) {
  TestPipe pipe;
  const int fd = pipe.read.get();
  CappedReader reader(std::move(pipe.read), 8192, Bytes::Secret);
  const char* storage = reader.storage().data();
  // Storage of at least cap plus one bytes exists before any read, so 5000 bytes arrive without
  // the buffer moving.
  EXPECT_GE(reader.storage().size(), 8193u);
  ASSERT_TRUE(pipe.put(std::string(5000, 's')));
  ASSERT_EQ(reader.read_available(), CappedReader::State::Open);
  EXPECT_EQ(reader.storage().data(), storage);

  // The same descriptor number now names a folder, whose read fails with EISDIR.
  UniqueFd folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // dup3 replaces the file behind the reader's descriptor number, so its next read hits a
  // directory.
  ASSERT_EQ(::dup3(folder.get(), fd, O_CLOEXEC), fd);
  EXPECT_EQ(reader.read_available(), CappedReader::State::Failed);
  EXPECT_EQ(reader.error(), EISDIR);
  const auto held = reader.storage();
  EXPECT_TRUE(std::all_of(held.begin(), held.end(), [](char c) { return c == '\0'; }));
  EXPECT_TRUE(reader.take().empty());
}

// The child's side, at the caps the children use.
TEST(ChildRequest, ReadsTheCapAndOneByteMoreToTellAnOverLongRequest) {
  struct Case {
    std::size_t cap, sent;
    std::string_view answer;
  };
  const Case kCases[] = {
      {131'072, 131'072, "ok 131072"},
      {131'072, 131'073, "over 131073"},
      {266'240, 266'240, "ok 266240"},
      {266'240, 266'241, "over 266241"},
      {8'192, 0, "ok 0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.answer);
    auto run = run_child_job(stand_in({"request", std::to_string(c.cap)}), quick_limits(std::chrono::seconds(60), 100),
                             Secret(std::string(c.sent, '{')));
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->reply.view(), c.answer);
  }
}

}  // namespace
}  // namespace brovik::platform
