#pragma once
// The photo cache settings as the cashier chose them. The record takes any values of its
// field types; their bounds are the photo folder rule's (media/photo_cache_dir.hpp), applied
// by the screen before saving and by the window after loading.
#include <cstdint>
#include <string>

#include "model/json/record.hpp"

namespace brovik {

struct PhotoSettings {
  bool enabled = false;
  bool preload = false;       // fetch every photo of the catalogue after each import
  std::string directory;      // base folder of the cache; empty: the local application data folder
  std::uint32_t max_mb = 1024;
  friend bool operator==(const PhotoSettings&, const PhotoSettings&) = default;
};

}  // namespace brovik

namespace brovik::json {

template <>
struct RecordSpec<PhotoSettings> {
  static constexpr std::string_view name = "PhotoSettings";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      defaulted("enabled", &PhotoSettings::enabled),
      defaulted("preload", &PhotoSettings::preload),
      defaulted("directory", &PhotoSettings::directory),
      defaulted("max_mb", &PhotoSettings::max_mb),
  };
};

}  // namespace brovik::json
