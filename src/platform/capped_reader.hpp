#pragma once
// Reads a pipe to its end, never holding more than cap + 1 bytes: one byte past the largest
// reply a parent accepts, so that an over-long reply is told from one that exactly fills the
// cap without a second pass. Reaching cap + 1 closes the pipe, after which the writer's
// further writes fail.
//
// It reads what the pipe holds and returns: on a non-blocking pipe the job runner calls it
// between polls of the child; on a blocking one (a child reading its request) one call reads
// to the end.
//
// For bytes that hold secrets (a Yandex reply, a job request with a password) the whole
// allowance is reserved up front, so growing never leaves a copy in released memory, and a
// read error zeroes what was read before it is let go.
#include <cstddef>
#include <span>
#include <string>

#include "base/result.hpp"
#include "base/secret.hpp"
#include "platform/unique_fd.hpp"

namespace brovik::platform {

enum class Bytes { Plain, Secret };

class CappedReader {
 public:
  enum class State { Open, Done, Failed };

  CappedReader(UniqueFd pipe, std::size_t cap, Bytes kind);

  // Reads until the pipe is empty for now (a non-blocking pipe), its end, cap + 1 bytes or
  // an error. Done and Failed close the pipe.
  State read_available();

  State state() const { return state_; }
  // The descriptor to wait on; -1 once done or failed.
  int fd() const { return pipe_.get(); }
  // The system's error number of the failed read.
  int error() const { return error_; }

  // Closes the pipe if still open and hands over the bytes read (at most cap + 1); nothing
  // after a failed read.
  Secret take();

  // The whole buffer, spare capacity included: what a failed read must have zeroed.
  std::span<const char> storage() const { return {bytes_.data(), bytes_.capacity()}; }

 private:
  UniqueFd pipe_;
  std::size_t limit_;  // cap + 1
  Bytes kind_;
  std::string bytes_;
  State state_ = State::Open;
  int error_ = 0;
};

// A child's side: its whole request from standard input, at most `cap` + 1 bytes, held as a
// secret from the first byte. The caller refuses more than `cap`.
Result<Secret, int> read_child_request(std::size_t cap);

}  // namespace brovik::platform
