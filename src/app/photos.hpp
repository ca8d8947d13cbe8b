#pragma once
// The photos feature: the account's photo settings, the photos asked of the photo worker and
// the preload. A photo answer of another photo generation belongs to settings or an account
// that are gone and is dropped.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "model/photo_settings.hpp"
#include "model/product.hpp"

namespace brovik::platform {
class Texture;
class UiContext;
}  // namespace brovik::platform

namespace brovik::app {

struct RetailApp;

// What is known of one requested product photo.
namespace photo_entry {
struct Pending {};
struct Loaded {
  std::shared_ptr<platform::Texture> texture;
  int width = 0;
  int height = 0;
};
struct Failed {
  std::string text;
};
}  // namespace photo_entry
using PhotoEntry = std::variant<photo_entry::Pending, photo_entry::Loaded, photo_entry::Failed>;

struct PhotosState {
  media::PhotoSettings settings;
  std::map<std::uint64_t, PhotoEntry> entries;
  std::optional<Product> product;  // the photo window's
  bool preload_running = false;
  std::string status;
};

// The photo settings of a session's start, and the account's photo cache published to the
// photo worker (none, with the reason in the photo line, when the settings cannot be resolved).
void open_photos(RetailApp& app, std::uint64_t client_id, std::uint64_t user_id);

// The photo worker's events waiting now; images become textures through `ui`.
void poll_photo_events(RetailApp& app, platform::UiContext& ui);

// The photo of a product, asked for once until the photo map is emptied; and the preload of
// every catalogue photo when the settings ask for it.
void request_product_photo(RetailApp& app, const Product& product);
void start_photo_preload(RetailApp& app);

// The photo window ("Фотография товара") opened on a product, whose photo is asked for.
void open_photo_window(RetailApp& app, const Product& product);

// A new catalogue: a new photo generation, the photos of the old one forgotten, the cache
// published again for the account. The preload starts afresh when the new catalogue is
// installed (`install_built_catalogue`).
void restart_photos(RetailApp& app, std::uint64_t client_id, std::uint64_t user_id);

}  // namespace brovik::app
