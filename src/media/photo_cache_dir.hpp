#pragma once
// Where the product photos of one account and user are cached, and how much they may take.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "model/photo_settings.hpp"

namespace brovik::media {

// The size limit, in MiB, a photo cache may be given; the settings' limit field is held to it.
inline constexpr std::uint32_t kMinPhotoCacheMb = 128;
inline constexpr std::uint32_t kMaxPhotoCacheMb = 8192;

struct PhotoCache {
  std::filesystem::path folder;  // base, "Brovik.retail-photos", then "{client}-{user}"
  std::uint64_t quota = 0;       // bytes
  friend bool operator==(const PhotoCache&, const PhotoCache&) = default;
};

// The cache the settings describe for the session's account and user; none when caching is
// off; or the text for the cashier when the settings are out of bounds. Touches no file.
Result<std::optional<PhotoCache>, std::string> photo_cache_dir(const PhotoSettings& settings, std::uint64_t client_id,
                                                               std::uint64_t user_id);

}  // namespace brovik::media
