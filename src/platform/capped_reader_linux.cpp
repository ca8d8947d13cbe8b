/*
 * Fills a CappedReader's buffer with read(2) in chunks of up to 64 KiB, growing the string before
 * each read and trimming it after, and builds a child's request reader on a duplicate of standard
 * input.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/capped_reader.hpp"

namespace brovik::platform {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

CappedReader::CappedReader(UniqueFd pipe, std::size_t cap, Bytes kind)
    : pipe_(std::move(pipe)), limit_(cap + 1), kind_(kind) {
  if (kind_ == Bytes::Secret) bytes_.reserve(limit_);
}

CappedReader::State CappedReader::read_available() {
  while (state_ == State::Open) {
    if (bytes_.size() >= limit_) {
      pipe_.reset();
      state_ = State::Done;
      break;
    }
    const std::size_t held = bytes_.size();
    // With cap 100 (limit 101) and 90 held, at most 11 bytes are asked for, so the buffer never
    // passes the limit.
    const std::size_t want = std::min(kChunk, limit_ - held);
    bytes_.resize(held + want);
    const ssize_t n = ::read(pipe_.get(), bytes_.data() + held, want);
    // A failed read counts as zero bytes, so the size falls back to what was held.
    bytes_.resize(held + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n > 0) continue;
    if (n == 0) {
      pipe_.reset();
      state_ = State::Done;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // The pipe is empty for now, so the reader stays Open for the caller's next poll; EINTR
      // falls through and the loop retries.
      break;
    } else if (errno != EINTR) {
      error_ = errno;
      if (kind_ == Bytes::Secret) Secret::wipe(bytes_);
      else bytes_ = std::string();
      pipe_.reset();
      state_ = State::Failed;
    }
  }
  return state_;
}

Secret CappedReader::take() {
  pipe_.reset();
  if (state_ == State::Open) state_ = State::Done;
  return Secret(std::move(bytes_));
}

Result<Secret, int> read_child_request(std::size_t cap) {
  // A duplicate, so that standard input itself stays open for whatever reads it next.
  UniqueFd in(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
  if (!in.valid()) return fail(errno);
  CappedReader reader(std::move(in), cap, Bytes::Secret);
  // Standard input is read by blocking calls, so this one call reads to the end or the limit.
  if (reader.read_available() == CappedReader::State::Failed) return fail(reader.error());
  return reader.take();
}

}  // namespace brovik::platform
