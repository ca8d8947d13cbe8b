// The window's side of product photos: the photo map, the photo worker's events and the two
// senders. A result of another photo generation, or one arriving without a session, belongs to
// settings or an account that are gone and is dropped.
#include <string>
#include <utility>

#include "app/app_state.hpp"
#include "app/texts.hpp"
#include "app/workers.hpp"
#include "media/photo_cache_dir.hpp"
#include "media/texts.hpp"
#include "platform/window.hpp"
#include "store/settings.hpp"

namespace brovik::app {
namespace {

// The photo map is kept small: a new request that finds this many entries empties it first.
constexpr std::size_t kPhotoMapLimit = 24;

// A photo worker event counts only when it carries the current generation and a session is open.
// restart_photos raises the generation, so the answer to any request sent before a restart fails
// this test.
bool media_event_current(const RetailApp& app, std::uint64_t generation) {
  return generation == app.photo_generation && app.sale_scope.has_value();
}

// Turns one worker answer into a map entry: a load error moves its text into Failed. The texture
// name joins generation and product id, e.g. generation 3 and product 42 give "product-3-42", so
// the same product gets a different name in each generation.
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

// preload_running follows the finished flag even when a message arrives, and a non-empty message
// replaces the progress line entirely.
void apply_preload_report(PhotosState& photos, const media::PreloadEvent& report) {
  photos.preload_running = !report.finished;
  if (!report.message.empty()) {
    photos.status = std::string(text::preload_stopped_prefix) + report.message;
    return;
  }
  // Example: done 5, total 20, failures 1 gives the label, a space, "5", the "of" text, "20", the
  // unavailable text and "1".
  photos.status = std::string(report.finished ? text::preload_finished_label : text::preload_running_label) + " " +
                     std::to_string(report.done) + std::string(text::preload_of) + std::to_string(report.total) +
                     std::string(text::preload_unavailable) + std::to_string(report.failures);
}

}  // namespace

void poll_photo_events(RetailApp& app, platform::UiContext& ui) {
  // Drains every event waiting now; the loop stops once try_receive yields no value.
  while (auto event = app.workers->media.events.try_receive().value) {
    if (auto* photo = std::get_if<media::PhotoEvent>(&*event)) {
      if (!media_event_current(app, photo->generation)) continue;
      // An answer for a product already in the map replaces its entry, Pending included.
      app.session.photos.entries[photo->product_id] = photo_entry_of(ui, *photo);
    } else {
      const auto& report = std::get<media::PreloadEvent>(*event);
      if (media_event_current(app, report.generation)) apply_preload_report(app.session.photos, report);
    }
  }
}

void request_product_photo(RetailApp& app, const Product& product) {
  auto& entries = app.session.photos.entries;
  // Any entry, Failed included, stops a new request, so a failed photo is asked for again only
  // after the map is emptied.
  if (!product.image_url || entries.contains(product.id)) return;
  // At 24 entries the whole map is cleared before the 25th request, Pending entries included;
  // their current answers still arrive and insert entries again.
  if (entries.size() >= kPhotoMapLimit) entries.clear();
  media::PhotoRequest request{*product.image_url, product.id, app.photo_generation};
  // A refused request records nothing, so a later frame asks again.
  if (app.workers->media.requests.try_send(std::move(request)) == TrySend::Sent)
    entries[product.id] = photo_entry::Pending{};
}

void open_photo_window(RetailApp& app, const Product& product) {
  app.session.photos.product = product;
  request_product_photo(app, product);
}

void start_photo_preload(RetailApp& app) {
  PhotosState& photos = app.session.photos;
  // A preload needs a session, photos enabled, preload asked for and none already running.
  if (!app.sale_scope || !photos.settings.enabled || !photos.settings.preload || photos.preload_running) return;
  media::PreloadList list;
  for (const Product& product : app.session.catalogue.catalog->products())
    if (product.image_url) list.push_back({*product.image_url, product.id, app.photo_generation});
  if (list.empty()) {
    photos.status = text::preload_nothing;
    return;
  }
  const std::size_t items = list.size();
  // A refused send leaves preload_running false, so a later call tries again; the message goes to
  // the app's status line, not the photo line.
  if (app.workers->media.preload.try_send(std::move(list)) != TrySend::Sent) {
    set_status_line(app, std::string(text::preload_still_ending));
    return;
  }
  photos.preload_running = true;
  photos.status = std::string(text::preload_started_prefix) + std::to_string(items);
}

void open_photos(RetailApp& app, std::uint64_t client_id, std::uint64_t user_id) {
  PhotosState& photos = app.session.photos;
  // Starts from default settings, so a store that is absent or fails to load leaves the defaults
  // in effect.
  photos.settings = {};
  if (app.local_store)
    if (auto settings = load_photo_settings(*app.local_store, kPhotoSettingsKey)) photos.settings = std::move(settings).value();
  std::optional<media::PhotoCache> cache;
  if (auto resolved = media::photo_cache_dir(photos.settings, client_id, user_id)) {
    cache = std::move(resolved).value();
  } else {
    // Settings that do not resolve to a cache put the error in the photo line and fall back to
    // defaults, and the worker gets no cache.
    photos.status = std::move(resolved).error();
    photos.settings = {};
  }
  // Published under the current generation, which this call does not raise.
  media::set_photo_cache(*app.workers->media.shared, std::move(cache), app.photo_generation);
}

void restart_photos(RetailApp& app, std::uint64_t client_id, std::uint64_t user_id) {
  PhotosState& photos = app.session.photos;
  // The generation is raised before the cache is published, so the worker gets the cache together
  // with the generation it belongs to.
  ++app.photo_generation;
  photos.entries.clear();
  photos.preload_running = false;
  // Resolves again from the settings already held; a failure sends no cache and leaves no message.
  auto cache = media::photo_cache_dir(photos.settings, client_id, user_id);
  media::set_photo_cache(*app.workers->media.shared, cache ? std::move(cache).value() : std::nullopt,
                         app.photo_generation);
}

}  // namespace brovik::app
