#pragma once
// The photo cache settings as the cashier chose them. The record takes any values of its
// field types; their bounds are the photo folder rule's (media/photo_cache_dir.hpp), applied
// by the screen before saving and by the window after loading.
#include <cstdint>
#include <string>

#include "model/json/record.hpp"

namespace brovik::media {

struct PhotoSettings {
  bool enabled = false;
  bool preload = false;       // fetch every photo of the catalogue after each import
  std::string directory;      // base folder of the cache; empty: the local application data folder
  std::uint32_t max_mb = 1024;
  friend bool operator==(const PhotoSettings&, const PhotoSettings&) = default;
};

}  // namespace brovik::media

namespace brovik::json {

template <>
struct RecordSpec<media::PhotoSettings> {
  static constexpr std::string_view name = "PhotoSettings";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      defaulted("enabled", &media::PhotoSettings::enabled),
      defaulted("preload", &media::PhotoSettings::preload),
      defaulted("directory", &media::PhotoSettings::directory),
      defaulted("max_mb", &media::PhotoSettings::max_mb),
  };
};

BROVIK_JSON_EXTERN_RECORD(media::PhotoSettings);

}  // namespace brovik::json
