#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/data_folder.hpp"
#include "platform/unique_fd.hpp"

namespace brovik::platform {

namespace {

std::optional<std::filesystem::path> absolute_from_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

// mkdir -p with mode 0700 for the folders it makes; existing ones are taken as they are.
bool create_with_parents(const std::filesystem::path& folder) {
  std::filesystem::path prefix;
  for (const auto& part : folder) {
    prefix /= part;
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::filesystem::path> local_app_data_folder() {
  if (auto xdg = absolute_from_env("XDG_DATA_HOME")) return xdg;
  if (auto home = absolute_from_env("HOME")) return *home / ".local" / "share";
  return std::nullopt;
}

std::optional<std::filesystem::path> create_private_folders(const std::filesystem::path& base,
                                                            std::initializer_list<std::string_view> levels) {
  if (!base.is_absolute() || !create_with_parents(base)) return std::nullopt;
  // Each level is opened relative to the one above without following a link, so nothing can
  // be slipped in between the check and the use of a level.
  UniqueFd current(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!current.valid()) return std::nullopt;
  std::filesystem::path path = base;
  for (const std::string_view level : levels) {
    if (!plain_name(level)) return std::nullopt;
    const std::string name(level);
    if (mkdirat(current.get(), name.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    UniqueFd next(openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) return std::nullopt;  // ELOOP for a link, ENOTDIR for a file
    current = std::move(next);
    path /= name;
  }
  return path;
}

bool path_exists(const std::filesystem::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

}  // namespace brovik::platform
