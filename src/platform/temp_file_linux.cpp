#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/temp_file.hpp"
#include "platform/unique_fd.hpp"

namespace brovik::platform {
namespace {

std::filesystem::path temp_folder() {
  const char* dir = std::getenv("TMPDIR");
  if (dir != nullptr && dir[0] == '/') return dir;
  return "/tmp";
}

}  // namespace

Result<TempFile, int> TempFile::write_new(std::string_view prefix, std::string_view suffix, std::string_view bytes) {
  const std::string pattern = (temp_folder() / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // O_EXCL is implied: the name is new or the call fails.
  UniqueFd fd(::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC));
  if (!fd.valid()) return fail(errno);
  TempFile file{std::filesystem::path(name.data())};
  if (const int error = write_all(fd.get(), bytes)) return fail(error);  // `file` deletes it
  fd.reset();
  return file;
}

TempFile::TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

TempFile::~TempFile() { remove(); }

void TempFile::remove() {
  if (!path_.empty()) ::unlink(path_.c_str());  // a file already gone is what we wanted
  path_.clear();
}

}  // namespace brovik::platform
