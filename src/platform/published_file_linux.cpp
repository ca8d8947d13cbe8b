#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/published_file.hpp"
#include "platform/unique_fd.hpp"

namespace brovik::platform {

Result<PathKind, int> path_kind(const std::filesystem::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return PathKind::Missing;
    return fail(errno);
  }
  if (S_ISLNK(st.st_mode)) return PathKind::Link;
  if (S_ISDIR(st.st_mode)) return PathKind::Folder;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  return PathKind::Other;
}

Result<void, int> publish_file(const std::filesystem::path& path, std::string_view bytes) {
  // mkstemp makes the file new (never an existing one or a link) with mode 0600.
  std::string temp = path.string() + ".XXXXXX";
  UniqueFd fd(mkstemp(temp.data()));
  if (!fd.valid()) return fail(errno);
  const auto failed = [&](int error) -> Result<void, int> {
    fd.reset();
    (void)unlink(temp.c_str());
    return fail(error);
  };
  if (fchmod(fd.get(), 0600) != 0) return failed(errno);  // whatever the umask
  if (const int error = write_all(fd.get(), bytes)) return failed(error);
  if (fsync(fd.get()) != 0) return failed(errno);
  if (close(fd.release()) != 0) return failed(errno);
  if (rename(temp.c_str(), path.c_str()) != 0) return failed(errno);
  return {};
}

Result<Secret, int> read_file_head(const std::filesystem::path& path, std::size_t cap) {
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.valid()) return fail(errno);
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return fail(errno);
  if (!S_ISREG(st.st_mode)) return fail(EINVAL);
  std::string read;
  read.reserve(cap);  // never grown, so no copy of a token is left behind
  while (read.size() < cap) {
    char chunk[256];
    const std::size_t want = std::min(sizeof chunk, cap - read.size());
    const ssize_t n = ::read(fd.get(), chunk, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      wipe_bytes(chunk, sizeof chunk);
      Secret::wipe(read);
      return fail(errno);
    }
    if (n == 0) break;
    read.append(chunk, static_cast<std::size_t>(n));
    wipe_bytes(chunk, sizeof chunk);
  }
  return Secret(std::move(read));
}

}  // namespace brovik::platform
