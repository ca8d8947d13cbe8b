/*
 * Keeps each descriptor in an owning Fd that closes it on destruction, so every early return below
 * releases it. Exclusive locks live on a sidecar ".lock" file for the FileLock's lifetime; whole
 * files are read up to a cap, replaced through an fsynced temporary and a rename, or extended one
 * line at a time.
 */
#include "files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace atol_stand_in {

// The moved-from Fd gets -1, so only one of the two closes the descriptor.
Fd::Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

FileLock::FileLock(const std::string& path)
    : fd_(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
  if (!fd_.valid()) return;
  int rc;
  do {
    // flock waits until every other holder lets go; an interrupting signal just retries.
    rc = ::flock(fd_.get(), LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  held_ = rc == 0;
}

std::optional<std::string> read_capped(const std::string& path, std::size_t cap, bool* missing) {
  *missing = false;
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    *missing = errno == ENOENT;
    return std::nullopt;
  }
  std::string text;
  char chunk[4096];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(chunk, static_cast<std::size_t>(n));
    // Past cap the read stops and fails, so at most cap plus one chunk is held.
    if (text.size() > cap) return std::nullopt;
  }
}

namespace {

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes written counts as failure, not progress, so the loop cannot spin.
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string folder_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "a/b/f" gives "a/b", "/f" gives "/", and "f" gives ".".
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool write_atomically(const std::string& path, std::string_view text) {
  // The pid keeps two processes' temporaries apart.
  std::string temp = path + ".tmp." + std::to_string(::getpid());
  {
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd.valid()) return false;
    // fsync before rename, so the data reaches disk before path names the new file.
    if (!write_all(fd.get(), text) || ::fsync(fd.get()) != 0) {
      ::unlink(temp.c_str());
      return false;
    }
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  Fd folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The folder fsync makes the rename itself durable; its failure returns false although path
  // already holds the new text.
  return folder.valid() && ::fsync(folder.get()) == 0;
}

void append_line(const std::string& path, std::string_view line) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  if (!fd.valid()) return;
  std::string whole(line);
  // Line and newline go to write together as one append.
  whole.push_back('\n');
  write_all(fd.get(), whole);
}

}  // namespace atol_stand_in
