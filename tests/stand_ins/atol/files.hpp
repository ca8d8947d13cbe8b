#pragma once
// Files of the stand-in register: its state, written so that a process killed at any moment
// leaves either the old state or the new one, and its call log, one line per write.
#include <optional>
#include <string>
#include <string_view>

namespace atol_stand_in {

// An owned descriptor, closed when its owner goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept;
  Fd& operator=(Fd&&) = delete;
  ~Fd();
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Holds an exclusive flock on "<path>.lock" while it lives, so that two processes driving
// the one register take turns as they would on the real device.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  bool held() const { return held_; }

 private:
  Fd fd_;
  bool held_ = false;
};

// The whole file, or nothing when it is missing, unreadable or longer than `cap` bytes.
// `missing` tells a file that does not exist from one that cannot be read.
std::optional<std::string> read_capped(const std::string& path, std::size_t cap, bool* missing);

// Temporary file, fsync, rename over `path`, fsync of the folder.
bool write_atomically(const std::string& path, std::string_view text);

// One write with O_APPEND, so lines of several processes never interleave.
void append_line(const std::string& path, std::string_view line);

}  // namespace atol_stand_in
