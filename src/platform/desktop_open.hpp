#pragma once
// Shows a file in the program the user's desktop opens it with (xdg-open), without waiting
// for that program: it runs on its own, detached from us, and is never our child to reap.
// How it ended comes back on a pipe that the window reads without waiting, once a frame.
#include <cstdint>
#include <filesystem>

#include "base/result.hpp"
#include "platform/unique_fd.hpp"

namespace brovik::platform {

// What the opener has made of the file so far.
enum class OpenerState : std::uint8_t { Running, Succeeded, Failed };

// The opener started on one file. A shell of our own runs it and writes its exit status to
// the pipe this end reads; both belong to init, so nothing here waits for, reaps or kills
// them, and letting the watch go only stops listening.
class DesktopOpening {
 public:
  DesktopOpening(DesktopOpening&&) noexcept = default;
  DesktopOpening& operator=(DesktopOpening&&) noexcept = default;

  // Never waits: Running until the opener has ended; Succeeded when it ended with code 0;
  // Failed for any other code, a signal, or a shell that ended without saying.
  OpenerState state();

 private:
  friend Result<DesktopOpening, int> open_in_desktop_viewer(const std::filesystem::path& file);
  explicit DesktopOpening(UniqueFd status) : status_(std::move(status)) {}

  UniqueFd status_;
  OpenerState state_ = OpenerState::Running;
  char said_[8] = {};
  std::size_t said_length_ = 0;
};

// Fails with the system's error number when xdg-open cannot be found or its shell started.
Result<DesktopOpening, int> open_in_desktop_viewer(const std::filesystem::path& file);

}  // namespace brovik::platform
