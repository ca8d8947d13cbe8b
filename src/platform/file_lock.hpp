#pragma once
// Files that the program keeps in its data folder: a lock file whose whole-file lock is held
// for as long as its owner lives, and a database file made sure to exist. A link or a folder
// where such a file is expected is refused, so nothing else can be slipped in its place, and
// both are readable and writable by their owner alone, whatever the folder's rights.
#include <filesystem>

#include "base/result.hpp"
#include "platform/unique_fd.hpp"

namespace brovik::platform {

struct FileLockError {
  enum class Kind {
    NotUsable,  // not openable, or a link, a folder or another kind of file in its place
    Held,       // another open of the file holds the lock (in this process or another)
  };
  Kind kind = Kind::NotUsable;
  int os_error = 0;
};

// An exclusive lock over a whole file. flock, not fcntl: two opens in one process conflict
// too, and the descriptor is close-on-exec, so a child started meanwhile does not keep it.
// Releasing the object closes the descriptor, which is what releases the lock.
class FileLock {
 public:
  // Opens `path` (created empty when missing, never truncated) and takes the lock without
  // waiting.
  static Result<FileLock, FileLockError> try_acquire(const std::filesystem::path& path);

 private:
  explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

// Makes sure `path` is a regular file of its own (created empty when missing, never
// truncated), not a link or a folder, and private: one that others could read or write (left
// by an earlier program) loses those rights. SQLite gives the files it makes beside a database
// (its rollback journal, write-ahead log and shared memory) the database file's own rights, so
// they are private too. The system's error number otherwise.
Result<void, int> ensure_private_file(const std::filesystem::path& path);

}  // namespace brovik::platform
