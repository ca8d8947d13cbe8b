#include "media/photo_cache.hpp"

#include <limits>

#include "media/texts.hpp"
#include "platform/digest.hpp"

namespace brovik::media {
namespace {

constexpr std::size_t kMaxEntries = 50'000;
constexpr std::size_t kMaxFileBytes = 4'194'304;

std::string leaf_name(std::uint64_t product_id, std::string_view url) {
  return std::to_string(product_id) + "-" + platform::sha256_hex(url) + ".png";
}

std::string text_of(std::string_view t) { return std::string(t); }

std::string folder_text(platform::FolderFault fault) {
  switch (fault) {
    case platform::FolderFault::NotAFolder:
      return text_of(text::photo_folder_not_a_folder);
    case platform::FolderFault::CannotCreate:
      return text_of(text::photo_folder_not_created);
    case platform::FolderFault::CannotOpen:
      return text_of(text::photo_folder_not_listed);
  }
  return text_of(text::photo_folder_not_created);
}

std::string list_text(platform::ListFault fault) {
  switch (fault) {
    case platform::ListFault::CannotList:
      return text_of(text::photo_folder_not_listed);
    case platform::ListFault::TooMany:
      return text_of(text::photo_folder_too_many_files);
    case platform::ListFault::CannotExamine:
      return text_of(text::photo_folder_not_examined);
  }
  return text_of(text::photo_folder_not_examined);
}

std::string read_text(platform::ReadFault fault) {
  switch (fault) {
    case platform::ReadFault::CannotRead:
      return text_of(text::cached_photo_not_read);
    case platform::ReadFault::Unfit:
      return text_of(text::cached_photo_unfit);
    case platform::ReadFault::TooLarge:
      return text_of(text::cached_photo_too_large);
  }
  return text_of(text::cached_photo_not_read);
}

std::string save_text(platform::SaveFault fault) {
  switch (fault) {
    case platform::SaveFault::CannotCreate:
      return text_of(text::photo_not_saved_to_folder);
    case platform::SaveFault::CannotWrite:
      return text_of(text::photo_not_written);
    case platform::SaveFault::CannotRename:
      return text_of(text::photo_save_not_finished);
  }
  return text_of(text::photo_save_not_finished);
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

std::filesystem::path photo_file_name(const std::filesystem::path& folder, std::uint64_t product_id,
                                      std::string_view url) {
  return folder / leaf_name(product_id, url);
}

Result<ScannedPhotoCache, std::string> scan_photo_cache(const PhotoCache& cache) {
  const std::filesystem::path parent = cache.folder.parent_path();
  if (!cache.folder.has_filename() || parent.empty() || parent == cache.folder) return fail(text_of(text::photo_folder_invalid));
  auto folder = platform::CacheFolder::open(cache.folder);
  if (!folder) return fail(folder_text(folder.error()));
  const auto used = folder->bytes_in_use(kMaxEntries);
  if (!used) return fail(list_text(used.error()));
  return ScannedPhotoCache{cache, *used, std::move(*folder)};
}

Result<std::optional<std::string>, std::string> read_cached_photo(const ScannedPhotoCache& scanned,
                                                                  std::uint64_t product_id, std::string_view url) {
  auto bytes = scanned.folder.read(leaf_name(product_id, url), kMaxFileBytes);
  if (!bytes) return fail(read_text(bytes.error()));
  return std::move(*bytes);
}

Result<std::optional<PendingPhoto>, std::string> prepare_cached_photo(const ScannedPhotoCache& scanned,
                                                                      std::uint64_t product_id, std::string_view url,
                                                                      std::string_view bytes) {
  std::string name = leaf_name(product_id, url);
  if (scanned.folder.occupied(name)) return std::optional<PendingPhoto>();  // stored photos are never replaced
  if (saturating_add(scanned.used, bytes.size()) > scanned.cache.quota) return fail(text_of(text::photo_folder_full));
  auto file = scanned.folder.write_temporary(bytes);
  if (!file) return fail(save_text(file.error()));
  return std::optional<PendingPhoto>(PendingPhoto{std::move(name), bytes.size(), std::move(*file)});
}

Result<void, std::string> finish_cached_photo(ScannedPhotoCache& scanned, PendingPhoto photo) {
  if (auto done = scanned.folder.publish(std::move(photo.file), photo.name); !done) return fail(save_text(done.error()));
  scanned.used = saturating_add(scanned.used, photo.length);
  return {};
}

void flush_photo_folder(const ScannedPhotoCache& scanned) {
  // The photo's own bytes are already on disk; a rename lost to a power cut only means the
  // photo is downloaded again, so a failed flush here changes nothing for the cashier.
  (void)scanned.folder.sync();
}

Result<void, std::string> save_cached_photo(ScannedPhotoCache& scanned, std::uint64_t product_id, std::string_view url,
                                            std::string_view bytes) {
  auto pending = prepare_cached_photo(scanned, product_id, url, bytes);
  if (!pending) return fail(std::move(pending.error()));
  if (!*pending) return {};
  if (auto done = finish_cached_photo(scanned, std::move(**pending)); !done) return done;
  flush_photo_folder(scanned);
  return {};
}

}  // namespace brovik::media
