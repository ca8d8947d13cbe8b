// The window's side of product photos: the photo map, the photo worker's events, the two
// senders and the settings' actions. A result of another photo generation, or one arriving
// without a session, belongs to settings or an account that are gone and is dropped.
#include <algorithm>
#include <string>
#include <utility>

#include "app/catalogue/catalogue.hpp"
#include "app/core/app_state.hpp"
#include "app/core/workers.hpp"
#include "app/photos/photos.hpp"
#include "app/photos/texts.hpp"
#include "base/texts.hpp"
#include "media/photo_cache_dir.hpp"
#include "media/texts.hpp"
#include "platform/window.hpp"
#include "store/settings.hpp"

namespace brovik::app {
namespace {

// The photo map is kept small: a new request that finds this many entries first lets go of
// those whose products are no longer drawn.
constexpr std::size_t kPhotoMapLimit = 24;

bool media_event_current(const RetailApp& app, std::uint64_t generation) {
  return generation == app.photo_generation && app.sale_scope.has_value();
}

PhotoEntry photo_entry_of(platform::UiContext& ui, media::PhotoEvent& event) {
  if (!event.image) return photo_entry::Failed{std::move(event.image).error()};
  const media::PhotoImage& image = *event.image;
  const std::string name =
      "product-" + std::to_string(event.generation) + "-" + std::to_string(event.product_id);
  auto texture = ui.upload_texture(name, static_cast<int>(image.width), static_cast<int>(image.height), image.pixels);
  // An image whose bytes do not match its size is not shown; it counts as unreadable.
  if (!texture) return photo_entry::Failed{std::string(text::photo_unreadable)};
  return photo_entry::Loaded{std::move(texture), static_cast<int>(image.width), static_cast<int>(image.height)};
}

void apply_preload_report(PhotosState& photos, const media::PreloadEvent& report) {
  photos.preload_running = !report.finished;
  if (!report.message.empty()) {
    photos.status = std::string(text::preload_stopped_prefix) + report.message;
    return;
  }
  photos.status = std::string(report.finished ? text::preload_finished_label : text::preload_running_label) + " " +
                     std::to_string(report.done) + std::string(text::preload_of) + std::to_string(report.total) +
                     std::string(text::preload_unavailable) + std::to_string(report.failures);
}

bool drawn_lately(const PhotosState& photos, std::uint64_t product_id) {
  const auto in = [product_id](const std::vector<std::uint64_t>& ids) {
    return std::find(ids.begin(), ids.end(), product_id) != ids.end();
  };
  return in(photos.drawn_now) || in(photos.drawn_before);
}

// Room for one more photo: the entries of products not drawn in this frame or the last let
// go. While every entry's product is still on screen the map keeps them all, so a screen that
// shows more products than the limit does not empty the map under its own rows every frame.
void make_room(PhotosState& photos) {
  if (photos.entries.size() < kPhotoMapLimit) return;
  std::erase_if(photos.entries, [&](const auto& entry) { return !drawn_lately(photos, entry.first); });
}

// Every list is sent whole; the worker takes at most so many items, and a longer list would
// be dropped without an answer, leaving the preload marked as running.
media::PreloadList preload_list(const RetailApp& app) {
  media::PreloadList list;
  for (const Product& product : catalogue_of(app).catalog->products()) {
    if (list.size() == media::kMaxPreloadItems) break;
    if (product.image_url) list.push_back({*product.image_url, product.id, app.photo_generation});
  }
  return list;
}

void send_preload(RetailApp& app) {
  PhotosState& photos = photos_of(app);
  media::PreloadList list = preload_list(app);
  if (list.empty()) {
    photos.status = text::preload_nothing;
    return;
  }
  const std::size_t items = list.size();
  if (app.workers->media.preload.try_send(std::move(list)) != TrySend::Sent) {
    set_status_line(app, std::string(text::preload_still_ending));
    return;
  }
  photos.preload_running = true;
  photos.status = std::string(text::preload_started_prefix) + std::to_string(items);
}

}  // namespace

void poll_photo_events(RetailApp& app, platform::UiContext& ui) {
  while (auto event = app.workers->media.events.try_receive().value) {
    if (auto* photo = std::get_if<media::PhotoEvent>(&*event)) {
      if (!media_event_current(app, photo->generation)) continue;
      photos_of(app).entries[photo->product_id] = photo_entry_of(ui, *photo);
    } else {
      const auto& report = std::get<media::PreloadEvent>(*event);
      if (media_event_current(app, report.generation)) apply_preload_report(photos_of(app), report);
    }
  }
}

void begin_photo_frame(PhotosState& photos) {
  std::swap(photos.drawn_now, photos.drawn_before);
  photos.drawn_now.clear();
}

void mark_photo_drawn(PhotosState& photos, std::uint64_t product_id) {
  if (photos.drawn_now.empty() || photos.drawn_now.back() != product_id) photos.drawn_now.push_back(product_id);
}

void request_product_photo(RetailApp& app, const Product& product) {
  PhotosState& photos = photos_of(app);
  if (!product.image_url) return;
  mark_photo_drawn(photos, product.id);
  if (photos.entries.contains(product.id)) return;
  make_room(photos);
  media::PhotoRequest request{*product.image_url, product.id, app.photo_generation};
  // A refused request records nothing, so a later frame asks again.
  if (app.workers->media.requests.try_send(std::move(request)) == TrySend::Sent)
    photos.entries[product.id] = photo_entry::Pending{};
}

void retry_product_photo(RetailApp& app, const Product& product) {
  photos_of(app).entries.erase(product.id);
  request_product_photo(app, product);
}

void start_photo_preload(RetailApp& app) {
  const PhotosState& photos = photos_of(app);
  if (!app.sale_scope || !photos.settings.enabled || !photos.settings.preload || photos.preload_running) return;
  send_preload(app);
}

bool preload_now_allowed(const PhotosState& photos) { return photos.settings.enabled && !photos.preload_running; }

void preload_now(RetailApp& app) {
  if (!app.sale_scope || !preload_now_allowed(photos_of(app))) return;
  send_preload(app);
}

void raise_photo_generation(RetailApp& app, std::optional<media::PhotoCache> cache) {
  ++app.photo_generation;
  media::set_photo_cache(*app.workers->media.shared, std::move(cache), app.photo_generation);
  PhotosState& photos = photos_of(app);
  photos.entries.clear();
  // The worker drops the running list of an older generation without a final report.
  photos.preload_running = false;
}

void stop_preload(RetailApp& app) {
  if (!photos_of(app).preload_running) return;
  std::optional<media::PhotoCache> cache;
  {
    // The folder in effect stays; settings that no longer resolve leave the worker without one.
    std::lock_guard lock(app.workers->media.shared->mutex);
    cache = app.workers->media.shared->cache;
  }
  if (app.sale_scope)
    if (auto resolved = media::photo_cache_dir(photos_of(app).settings, app.sale_scope->client_id,
                                               app.sale_scope->user_id))
      cache = std::move(resolved).value();
  raise_photo_generation(app, std::move(cache));
  photos_of(app).status = text::preload_stopped;
}

void save_photo_settings_ui(RetailApp& app) {
  PhotosState& photos = photos_of(app);
  if (!app.sale_scope) return set_status_line(app, std::string(text::session_invalid));
  auto resolved = media::photo_cache_dir(photos.form, app.sale_scope->client_id, app.sale_scope->user_id);
  if (!resolved) return set_status_line(app, std::move(resolved).error());
  if (!app.local_store) return set_status_line(app, std::string(text::session_invalid));
  if (auto saved = save_photo_settings(*app.local_store, kPhotoSettingsKey, photos.form); !saved)
    return set_status_line(app, session_error_text(saved.error()));
  photos.settings = photos.form;
  raise_photo_generation(app, std::move(resolved).value());
  photos.status.clear();
  set_status_line(app, std::string(text::photo_settings_saved));
  start_photo_preload(app);
}

void open_photos(RetailApp& app, std::uint64_t client_id, std::uint64_t user_id) {
  PhotosState& photos = photos_of(app);
  photos.settings = {};
  if (app.local_store)
    if (auto settings = load_photo_settings(*app.local_store, kPhotoSettingsKey)) photos.settings = std::move(settings).value();
  std::optional<media::PhotoCache> cache;
  if (auto resolved = media::photo_cache_dir(photos.settings, client_id, user_id)) {
    cache = std::move(resolved).value();
  } else {
    photos.status = std::move(resolved).error();
    photos.settings = {};
  }
  photos.form = photos.settings;
  media::set_photo_cache(*app.workers->media.shared, std::move(cache), app.photo_generation);
}

void restart_photos(RetailApp& app, std::uint64_t client_id, std::uint64_t user_id) {
  auto cache = media::photo_cache_dir(photos_of(app).settings, client_id, user_id);
  raise_photo_generation(app, cache ? std::move(cache).value() : std::nullopt);
}

void open_photo_window(RetailApp& app, const Product& product) {
  request_product_photo(app, product);
  photos_of(app).product = product;
}

void close_photo_window(RetailApp& app) { photos_of(app).product.reset(); }

const PhotoEntry* find_photo(const PhotosState& photos, std::uint64_t product_id) {
  const auto found = photos.entries.find(product_id);
  return found == photos.entries.end() ? nullptr : &found->second;
}

PhotoSize fit_photo(int width, int height, float box, PhotoFit fit) {
  if (width <= 0 || height <= 0) return {};
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  float scale = std::min(box / w, box / h);
  if (fit == PhotoFit::NeverEnlarge) scale = std::min(scale, 1.0f);
  return {w * scale, h * scale};
}

}  // namespace brovik::app
