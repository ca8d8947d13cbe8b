#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/marker_file.hpp"
#include "platform/unique_fd.hpp"

namespace brovik::platform {

Result<bool, int> marker_present(const std::filesystem::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  return fail(errno);
}

Result<void, int> write_marker(const std::filesystem::path& path, std::string_view content) {
  UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return fail(errno);
  if (const int error = write_all(fd.get(), content)) return fail(error);
  if (close(fd.release()) != 0) return fail(errno);
  return {};
}

Result<void, int> remove_marker(const std::filesystem::path& path) {
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return {};
  return fail(errno);
}

}  // namespace brovik::platform
