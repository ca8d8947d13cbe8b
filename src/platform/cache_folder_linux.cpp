#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

#include "platform/cache_folder.hpp"
#include "platform/random.hpp"
#include "platform/test_seams.hpp"

namespace brovik::platform {
namespace {

// mkdir -p, each folder it makes readable by the user alone.
bool create_with_ancestors(const std::filesystem::path& folder) {
  std::filesystem::path prefix;
  for (const auto& piece : folder) {
    prefix /= piece;
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// The level's own kind, not following a link: a folder is fine, a missing one is made.
std::optional<FolderFault> check_or_create(const std::filesystem::path& level) {
  struct stat st {};
  if (lstat(level.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return FolderFault::NotAFolder;  // S_ISDIR is false for a link
    return std::nullopt;
  }
  if (!create_with_ancestors(level)) return FolderFault::CannotCreate;
  return std::nullopt;
}

UniqueFd open_level(int at, const char* name) {
  return UniqueFd(openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

FolderFault open_fault() { return errno == ELOOP || errno == ENOTDIR ? FolderFault::NotAFolder : FolderFault::CannotOpen; }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

bool ours(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == geteuid(); }

std::optional<std::string> temporary_name() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<std::uint8_t, 6> random{};
  if (!random_bytes(random)) return std::nullopt;
  std::string name = ".tmp";
  for (const std::uint8_t b : random) name.push_back(kChars[b % (sizeof kChars - 1)]);
  return name;
}

// Renames without replacing; on file systems without that rename, a hard link and an unlink
// do the same, since a link to an existing name fails as well.
bool rename_no_replace(int dir, const char* from, const char* to) {
  if (renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  if (linkat(dir, from, dir, to, 0) != 0) return false;
  unlinkat(dir, from, 0);
  return true;
}

}  // namespace

FolderTempFile& FolderTempFile::operator=(FolderTempFile&& other) noexcept {
  if (this != &other) {
    remove();
    folder_ = std::move(other.folder_);
    name_ = std::move(other.name_);
    other.name_.clear();
  }
  return *this;
}

void FolderTempFile::remove() {
  if (folder_ && !name_.empty()) unlinkat(folder_->get(), name_.c_str(), 0);
  name_.clear();
}

Result<CacheFolder, FolderFault> CacheFolder::open(const std::filesystem::path& folder) {
  const std::filesystem::path parent = folder.parent_path();
  if (!folder.is_absolute() || parent == folder || !folder.has_filename()) return fail(FolderFault::CannotCreate);
  for (const auto& level : {parent, folder}) {
    if (const auto fault = check_or_create(level)) return fail(*fault);
  }
  // Both levels are opened without following a link, the folder relative to its parent, so
  // the checks above cannot be outrun by a link put in place meanwhile.
  UniqueFd above(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!above.valid()) return fail(open_fault());
  UniqueFd fd = open_level(above.get(), folder.filename().c_str());
  if (!fd.valid()) return fail(open_fault());
  return CacheFolder(std::move(fd));
}

Result<std::uint64_t, ListFault> CacheFolder::bytes_in_use(std::size_t max_entries) const {
  // A listing of its own: a duplicated descriptor would share the read position.
  UniqueFd listing = open_level(fd(), ".");
  if (!listing.valid()) return fail(ListFault::CannotList);
  DIR* dir = fdopendir(listing.get());
  if (dir == nullptr) return fail(ListFault::CannotList);
  (void)listing.release();
  struct CloseDir {
    void operator()(DIR* d) const { closedir(d); }
  };
  const std::unique_ptr<DIR, CloseDir> owned(dir);

  std::uint64_t used = 0;
  std::size_t entries = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) return fail(ListFault::CannotExamine);
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    fault_point(fault_name::photo_cache_entry_listed);
    struct stat st {};
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Another process sharing the folder finished or gave up a save since the listing: its
      // temporary file was renamed or removed. What is gone takes no room under that name, and
      // is no entry of the folder either.
      if (errno == ENOENT) continue;
      return fail(ListFault::CannotExamine);
    }
    if (entries == max_entries) return fail(ListFault::TooMany);
    ++entries;
    used = saturating_add(used, static_cast<std::uint64_t>(st.st_size));
  }
  return used;
}

bool CacheFolder::occupied(const std::string& name) const {
  struct stat st {};
  return fstatat(fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

Result<std::optional<std::string>, ReadFault> CacheFolder::read(const std::string& name, std::size_t cap) const {
  struct stat st {};
  if (fstatat(fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return fail(ReadFault::CannotRead);
  }
  if (!ours(st) || static_cast<std::uint64_t>(st.st_size) > cap) return fail(ReadFault::Unfit);
  // Not following a link and not waiting on a pipe, in case one took the file's place since.
  UniqueFd file(openat(fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return fail(errno == ELOOP ? ReadFault::Unfit : ReadFault::CannotRead);
  if (fstat(file.get(), &st) != 0) return fail(ReadFault::CannotRead);
  if (!ours(st)) return fail(ReadFault::Unfit);

  // Sized by the file as examined, and grown only if it grew meanwhile: never beyond cap + 1.
  std::string bytes;
  bytes.resize(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), cap) + 1);
  std::size_t got = 0;
  while (got <= cap) {
    if (got == bytes.size()) bytes.resize(std::min(cap + 1, 2 * bytes.size()));
    const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(ReadFault::CannotRead);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > cap) return fail(ReadFault::TooLarge);
  bytes.resize(got);
  return std::optional<std::string>(std::move(bytes));
}

Result<FolderTempFile, SaveFault> CacheFolder::write_temporary(std::string_view bytes) const {
  UniqueFd file;
  std::string name;
  for (int attempt = 0; attempt < 16 && !file.valid(); ++attempt) {
    const auto candidate = temporary_name();
    if (!candidate) return fail(SaveFault::CannotCreate);
    file = UniqueFd(openat(fd(), candidate->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid() && errno != EEXIST) return fail(SaveFault::CannotCreate);
    name = *candidate;
  }
  if (!file.valid()) return fail(SaveFault::CannotCreate);
  FolderTempFile temp(fd_, name);
  if (write_all(file.get(), bytes) != 0 || fsync(file.get()) != 0) return fail(SaveFault::CannotWrite);
  if (::close(file.release()) != 0) return fail(SaveFault::CannotWrite);
  fault_point(fault_name::photo_cache_temporary_written);
  return temp;
}

Result<void, SaveFault> CacheFolder::publish(FolderTempFile file, const std::string& name) const {
  if (file.name_.empty() || file.folder_ != fd_) return fail(SaveFault::CannotRename);
  if (!rename_no_replace(fd(), file.name_.c_str(), name.c_str())) return fail(SaveFault::CannotRename);
  file.name_.clear();  // it is the photo now
  return {};
}

bool CacheFolder::sync() const { return fsync(fd()) == 0; }

}  // namespace brovik::platform
