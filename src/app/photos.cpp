// The window's side of product photos: the photo map, the photo worker's events and the two
// senders. A result of another photo generation, or one arriving without a session, belongs to
// settings or an account that are gone and is dropped.
#include <string>
#include <utility>

#include "app/app_state.hpp"
#include "app/texts.hpp"
#include "media/texts.hpp"

namespace brovik::app {
namespace {

// The photo map is kept small: a new request that finds this many entries empties it first.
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

void apply_preload_report(RetailApp& app, const media::PreloadEvent& report) {
  app.preload_running = !report.finished;
  if (!report.message.empty()) {
    app.photo_status = std::string(text::preload_stopped_prefix) + report.message;
    return;
  }
  app.photo_status = std::string(report.finished ? text::preload_finished_label : text::preload_running_label) + " " +
                     std::to_string(report.done) + std::string(text::preload_of) + std::to_string(report.total) +
                     std::string(text::preload_unavailable) + std::to_string(report.failures);
}

}  // namespace

void poll_photo_events(RetailApp& app, platform::UiContext& ui) {
  while (auto event = app.workers.media.events.try_receive().value) {
    if (auto* photo = std::get_if<media::PhotoEvent>(&*event)) {
      if (!media_event_current(app, photo->generation)) continue;
      app.photos[photo->product_id] = photo_entry_of(ui, *photo);
    } else {
      const auto& report = std::get<media::PreloadEvent>(*event);
      if (media_event_current(app, report.generation)) apply_preload_report(app, report);
    }
  }
}

void request_product_photo(RetailApp& app, const Product& product) {
  if (!product.image_url || app.photos.contains(product.id)) return;
  if (app.photos.size() >= kPhotoMapLimit) app.photos.clear();
  media::PhotoRequest request{*product.image_url, product.id, app.photo_generation};
  // A refused request records nothing, so a later frame asks again.
  if (app.workers.media.requests.try_send(std::move(request)) == TrySend::Sent)
    app.photos[product.id] = photo_entry::Pending{};
}

void start_photo_preload(RetailApp& app) {
  if (!app.sale_scope || !app.photo_settings.enabled || !app.photo_settings.preload || app.preload_running) return;
  media::PreloadList list;
  for (const Product& product : app.catalogue)
    if (product.image_url) list.push_back({*product.image_url, product.id, app.photo_generation});
  if (list.empty()) {
    app.photo_status = text::preload_nothing;
    return;
  }
  const std::size_t items = list.size();
  if (app.workers.media.preload.try_send(std::move(list)) != TrySend::Sent) {
    app.status_text = text::preload_still_ending;
    return;
  }
  app.preload_running = true;
  app.photo_status = std::string(text::preload_started_prefix) + std::to_string(items);
}

}  // namespace brovik::app
