#include "media/photo_cache_dir.hpp"

#include "media/texts.hpp"
#include "model/unicode_text.hpp"
#include "platform/data_folder.hpp"

namespace brovik::media {

namespace {
constexpr std::size_t kMaxDirectoryBytes = 4096;
constexpr std::uint64_t kMiB = 1'048'576;
}  // namespace

Result<std::optional<PhotoCache>, std::string> photo_cache_dir(const PhotoSettings& settings, std::uint64_t client_id,
                                                               std::uint64_t user_id) {
  // Checked also while caching is off, so that no out-of-bounds record is ever saved.
  if (settings.max_mb < kMinPhotoCacheMb || settings.max_mb > kMaxPhotoCacheMb || client_id == 0 || user_id == 0 ||
      settings.directory.size() > kMaxDirectoryBytes)
    return fail(std::string(text::photo_settings_invalid));
  if (!settings.enabled) return std::optional<PhotoCache>();

  std::filesystem::path base;
  if (const std::string_view chosen = trim_white_space(settings.directory); !chosen.empty()) {
    base = chosen;
    if (!base.is_absolute()) return fail(std::string(text::photo_folder_not_absolute));
  } else {
    const auto data = platform::local_app_data_folder();
    if (!data) return fail(std::string(text::photo_data_folder_not_found));
    base = *data;
  }
  return std::optional<PhotoCache>(PhotoCache{
      base / "Brovik.retail-photos" / (std::to_string(client_id) + "-" + std::to_string(user_id)),
      settings.max_mb * kMiB});
}

}  // namespace brovik::media
