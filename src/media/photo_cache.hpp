#pragma once
// The photo cache on disk: one folder per account and user (photo_cache_dir.hpp), filled only
// by the photo worker, limited by its quota, never pruned. A photo's file is named by the
// product and the digest of its address, holds the fitted photo as PNG, and is never
// overwritten: a file appears under its name only whole, by a rename that refuses to replace.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "media/photo_cache_dir.hpp"
#include "platform/cache_folder.hpp"

namespace brovik::media {

// A cache whose folder was checked and measured. It keeps the folder open, so every read and
// save lands in the folder that was checked.
struct ScannedPhotoCache {
  PhotoCache cache;
  std::uint64_t used = 0;  // bytes in the folder, as scanned and raised by each save (saturating)
  platform::CacheFolder folder;
};

// Creates the folders when needed, checks that they are real folders and adds up the sizes of
// at most 50,000 entries; or the text of what went wrong.
Result<ScannedPhotoCache, std::string> scan_photo_cache(const PhotoCache& cache);

// "{product}-{sha256 of the address}.png" in `folder`.
std::filesystem::path photo_file_name(const std::filesystem::path& folder, std::uint64_t product_id,
                                      std::string_view url);

// The stored bytes (not decoded), none when there is no file, or a failure text. Anything but
// a regular file of this user at the name is refused without being opened or followed.
Result<std::optional<std::string>, std::string> read_cached_photo(const ScannedPhotoCache& scanned,
                                                                  std::uint64_t product_id, std::string_view url);

// Stores the bytes as the photo of the product and address; success without writing when
// anything is already at the name. Equivalent to the three steps below.
Result<void, std::string> save_cached_photo(ScannedPhotoCache& scanned, std::uint64_t product_id, std::string_view url,
                                            std::string_view bytes);

// The steps of a save, for a caller that must hold a lock over the rename alone: the bytes
// are written and flushed to a temporary file first (nothing to do when the name is taken),
// the rename follows, and the folder is flushed after.
struct PendingPhoto {
  std::string name;
  std::uint64_t length = 0;
  platform::FolderTempFile file;
};
Result<std::optional<PendingPhoto>, std::string> prepare_cached_photo(const ScannedPhotoCache& scanned,
                                                                      std::uint64_t product_id, std::string_view url,
                                                                      std::string_view bytes);
Result<void, std::string> finish_cached_photo(ScannedPhotoCache& scanned, PendingPhoto photo);
void flush_photo_folder(const ScannedPhotoCache& scanned);

}  // namespace brovik::media
