#pragma once
// A folder of files that only this program writes (the photo cache), worked through a
// descriptor of the folder itself: once opened, a link or a renamed folder put in its path
// cannot send a later read or write elsewhere. Nothing in the folder is ever followed through
// a link, opened unless it is a regular file of this user, or overwritten; a file becomes
// visible under its name only whole and flushed, by a rename that never replaces.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/unique_fd.hpp"

namespace brovik::platform {

enum class FolderFault {
  NotAFolder,    // a link, a file or anything else stands where a folder belongs
  CannotCreate,  // a missing folder could not be made
  CannotOpen,    // the folder is there but cannot be opened
};
enum class ListFault { CannotList, TooMany, CannotExamine };
enum class ReadFault {
  CannotRead,  // examining, opening or reading failed
  Unfit,       // a folder, a link, anything but a regular file of this user, or larger than the cap
  TooLarge,    // more than the cap could be read (the file grew)
};
enum class SaveFault { CannotCreate, CannotWrite, CannotRename };

// A flushed temporary file in the folder; removed when its handle goes, unless published.
class FolderTempFile {
 public:
  FolderTempFile(std::shared_ptr<const UniqueFd> folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}
  FolderTempFile(const FolderTempFile&) = delete;
  FolderTempFile& operator=(const FolderTempFile&) = delete;
  FolderTempFile(FolderTempFile&& other) noexcept = default;
  FolderTempFile& operator=(FolderTempFile&& other) noexcept;
  ~FolderTempFile() { remove(); }

  const std::string& name() const { return name_; }

 private:
  friend class CacheFolder;
  void remove();

  std::shared_ptr<const UniqueFd> folder_;
  std::string name_;  // empty once published or removed
};

class CacheFolder {
 public:
  // `folder` and its parent: one that exists must be a real folder, not a link or a file; one
  // that is missing is created with every missing ancestor, readable by the user alone.
  static Result<CacheFolder, FolderFault> open(const std::filesystem::path& folder);

  // The sizes of all entries of any kind added up (links are not followed; saturating), when
  // the folder holds at most `max_entries` entries. An entry gone between the listing and its
  // examination (another process sharing the folder renamed or removed it) is passed over.
  Result<std::uint64_t, ListFault> bytes_in_use(std::size_t max_entries) const;

  // Whether anything at all (a link included) stands at `name`.
  bool occupied(const std::string& name) const;

  // The file `name`, or none when nothing is there, reading at most `cap` + 1 bytes.
  Result<std::optional<std::string>, ReadFault> read(const std::string& name, std::size_t cap) const;

  // A new file ".tmp" and six random characters holding `bytes`, written and flushed.
  Result<FolderTempFile, SaveFault> write_temporary(std::string_view bytes) const;

  // Gives `file` the name `name`; refused when anything is already there, and then `file` is
  // removed. The rename itself reaches the disk with `sync`.
  Result<void, SaveFault> publish(FolderTempFile file, const std::string& name) const;

  // Flushes the folder's own entries to the disk.
  bool sync() const;

 private:
  explicit CacheFolder(UniqueFd fd) : fd_(std::make_shared<const UniqueFd>(std::move(fd))) {}
  int fd() const { return fd_->get(); }

  std::shared_ptr<const UniqueFd> fd_;
};

}  // namespace brovik::platform
