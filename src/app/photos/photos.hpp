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
#include <vector>

#include "media/photo_cache_dir.hpp"
#include "model/photo_settings.hpp"
#include "model/product.hpp"

struct ImVec2;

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
  // As saved and in effect: the cache, the preload and its buttons follow these alone.
  media::PhotoSettings settings;
  // The settings card's edits, taken over only by a successful save.
  media::PhotoSettings form;
  std::map<std::uint64_t, PhotoEntry> entries;
  // The products whose photos were asked for while the current frame and the one before it
  // were drawn: the photo map keeps theirs when it makes room. Two buffers swapped at each
  // frame, so that a frame that changes nothing allocates nothing.
  std::vector<std::uint64_t> drawn_now;
  std::vector<std::uint64_t> drawn_before;
  std::optional<Product> product;  // the photo window's
  bool preload_running = false;
  std::string status;
  // The photo tab's line naming the folder the edits resolve to, worked out again only when
  // the edits change; none when they name no folder.
  struct FolderLine {
    std::optional<media::PhotoSettings> of;
    std::optional<std::string> folder;
  } folder_line;
};
// The session's slice of this feature.
PhotosState& photos_of(RetailApp& app);
const PhotosState& photos_of(const RetailApp& app);

// The photo map's entry of a product; none when its photo was never asked for or was let go.
const PhotoEntry* find_photo(const PhotosState& photos, std::uint64_t product_id);

// The size in points a photo of `width` × `height` pixels is shown at in a square `box`, its
// proportions kept: the thumbnails and their previews fill their box whatever the photo's size
// (`Enlarge`), the photo window shows a photo at most as large as it is (`NeverEnlarge`). A
// photo without pixels takes no room.
enum class PhotoFit : std::uint8_t { Enlarge, NeverEnlarge };
struct PhotoSize {
  float width = 0;
  float height = 0;
  friend bool operator==(const PhotoSize&, const PhotoSize&) = default;
};
PhotoSize fit_photo(int width, int height, float box, PhotoFit fit);

// The photo settings of a session's start, and the account's photo cache published to the
// photo worker (none, with the reason in the photo line, when the settings cannot be resolved).
void open_photos(RetailApp& app, std::uint64_t client_id, std::uint64_t user_id);

// The photo worker's events waiting now; images become textures through `ui`.
void poll_photo_events(RetailApp& app, platform::UiContext& ui);

// A new frame begins: what the last one drew becomes what was drawn before.
void begin_photo_frame(PhotosState& photos);

// The product's photo is on screen in this frame, so the photo map keeps it when it makes room.
// Asking for a photo marks it too; a screen that asks once and draws on marks it every frame.
void mark_photo_drawn(PhotosState& photos, std::uint64_t product_id);

// The photo of a product, asked for once until its entry leaves the photo map; and the
// preload of every catalogue photo when the saved settings ask for it.
void request_product_photo(RetailApp& app, const Product& product);
void start_photo_preload(RetailApp& app);
// "Повторить загрузку": the failed photo forgotten and asked for again.
void retry_product_photo(RetailApp& app, const Product& product);

// The two preload buttons: a preload now, whatever the saved settings say of preloading after
// an import; and its stop, which abandons the rest of the list.
bool preload_now_allowed(const PhotosState& photos);
void preload_now(RetailApp& app);
void stop_preload(RetailApp& app);

// "Сохранить настройки": the edited settings checked, stored and put into effect.
void save_photo_settings_ui(RetailApp& app);

// A new photo generation with `cache` published to the photo worker: every photo and preload
// of the old one is abandoned, so the photo map empties and the preload mark clears.
void raise_photo_generation(RetailApp& app, std::optional<media::PhotoCache> cache);

// A new catalogue: a new photo generation, the photos of the old one forgotten, the cache
// published again for the account. The preload starts afresh when the new catalogue is
// installed (`install_new_catalogue`, window/frame_rules.hpp).
void restart_photos(RetailApp& app, std::uint64_t client_id, std::uint64_t user_id);

// The photo window ("Фотография товара") opened on a product, whose photo is asked for.
void open_photo_window(RetailApp& app, const Product& product);
void close_photo_window(RetailApp& app);

// The screens: the settings card with its folder line and the preload buttons (the settings'
// photo tab), and the contents of the photo window, which the frame draws while its product is
// set and first places at `place`.
void show_photo_tab(RetailApp& app);
void show_photo_settings(RetailApp& app);
void show_preload_controls(RetailApp& app);
void show_product_photo_window(RetailApp& app, const Product& product, const ImVec2& place);
void draw_photo_window(RetailApp& app, const ImVec2& place);

}  // namespace brovik::app
