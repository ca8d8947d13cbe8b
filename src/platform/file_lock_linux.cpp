#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_lock.hpp"

namespace brovik::platform {
namespace {

// O_NOFOLLOW refuses a link in the last component; the check after the open refuses a folder,
// a pipe or a device, and O_NONBLOCK keeps a fifo planted there from blocking the open. A new
// file is created for the owner alone; an existing one is made so.
Result<UniqueFd, int> open_private_regular(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
  if (!fd.valid()) return fail(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(errno);
  if (!S_ISREG(st.st_mode)) return fail(EINVAL);
  if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), st.st_mode & 0700) != 0) return fail(errno);
  return fd;
}

}  // namespace

Result<FileLock, FileLockError> FileLock::try_acquire(const std::filesystem::path& path) {
  auto fd = open_private_regular(path);
  if (!fd) return fail(FileLockError{FileLockError::Kind::NotUsable, fd.error()});
  int rc = 0;
  do {
    rc = ::flock(fd->get(), LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Only a lock held elsewhere means someone else owns the file; ENOLCK and the like say
    // nothing about that.
    const auto kind = errno == EWOULDBLOCK ? FileLockError::Kind::Held : FileLockError::Kind::NotUsable;
    return fail(FileLockError{kind, errno});
  }
  return FileLock(std::move(fd).value());
}

Result<void, int> ensure_private_file(const std::filesystem::path& path) {
  auto fd = open_private_regular(path);
  if (!fd) return fail(fd.error());
  return {};
}

}  // namespace brovik::platform
