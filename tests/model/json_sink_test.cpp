/*
 * Checks that write_json_to sends a record through platform sinks as the same bytes to_json forms.
 * A failed write must be reported with the system error in os_error. PipeSink is tried on a live
 * pipe and on a pipe whose reader is closed. StdoutSink is tried on a temporary file and on
 * /dev/full.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "model/json/json.hpp"
#include "model/product.hpp"
#include "platform/stream_sinks.hpp"

namespace brovik::json {
namespace {

Product sample() {
  Product p;
  p.id = 5;
  p.name = "Чай \"Улун\"";
  p.barcodes = {"123"};
  return p;
}

TEST(JsonSinks, PipeCarriesTheSameBytesAsTheBuffer) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  platform::PipeSink sink{fds[1]};
  ASSERT_TRUE(write_json_to(sink, sample()).has_value());
  close(fds[1]);
  std::string got;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  EXPECT_EQ(got, to_json(sample()).value());
}

TEST(JsonSinks, PipeWithoutReaderFailsWithTheSystemError) {
  std::signal(SIGPIPE, SIG_IGN);  // a dead reader must be a write error, not the end of the process
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  // Closing the read end before writing makes the write fail with EPIPE.
  close(fds[0]);
  platform::PipeSink sink{fds[1]};
  const auto r = write_json_to(sink, sample());
  close(fds[1]);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().os_error, EPIPE);
}

TEST(JsonSinks, StreamWriteFailureIsReported) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  // Unbuffered, the stream passes each write to /dev/full at once, so ENOSPC appears in
  // write_json_to rather than at fclose.
  std::setvbuf(full, nullptr, _IONBF, 0);
  platform::StdoutSink sink{full};
  const auto r = write_json_to(sink, sample());
  std::fclose(full);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().os_error, ENOSPC);
}

TEST(JsonSinks, StreamTakesTheWholeRecord) {
  std::FILE* tmp = std::tmpfile();
  ASSERT_NE(tmp, nullptr);
  platform::StdoutSink sink{tmp};
  ASSERT_TRUE(write_json_to(sink, sample()).has_value());
  // The file is rewound before reading, and the 1024-byte buffer is larger than the record and is
  // cut to the count that fread returns.
  std::rewind(tmp);
  std::string got(1024, '\0');
  got.resize(std::fread(got.data(), 1, got.size(), tmp));
  std::fclose(tmp);
  EXPECT_EQ(got, to_json(sample()).value());
}

}  // namespace
}  // namespace brovik::json
