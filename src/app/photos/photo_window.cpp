// The photo window: the selected product's photo at its largest, fitted to the window's width and to
// the height left above the main window's bottom edge where the window opens, so that the window
// stays inside it, moved anywhere.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "app/core/app_state.hpp"
#include "app/look/widgets.hpp"
#include "app/photos/photos.hpp"
#include "app/photos/texts.hpp"
#include "media/photo_cache_dir.hpp"
#include "platform/window.hpp"

namespace brovik::app {
namespace {

constexpr float kPhotoWindowWidth = 600.0f;
// The largest a photo is shown in the photo window, in points.
constexpr float kPhotoWindowSide = 600.0f;

}  // namespace

void show_product_photo_window(RetailApp& app, const Product& product, const ImVec2& place) {
  text(product.name, {.bold = true, .wrap = true});
  if (const PhotoEntry* entry = find_photo(photos_of(app), product.id)) {
    if (const auto* loaded = std::get_if<photo_entry::Loaded>(entry)) {
      // Within the window's width and the main window's height below where the window opens:
      // the window moved anywhere keeps its photo whole. The photo is scaled to fit that room
      // itself, not a square of the room's smaller side, which would leave a wide photo in a
      // window resized by hand smaller than the window allows.
      const ImVec2 room(ImGui::GetContentRegionAvail().x, height_left_inside(place));
      const float longest = static_cast<float>(std::max(loaded->width, loaded->height));
      const float side = std::min({kPhotoWindowSide, room.x * longest / static_cast<float>(std::max(loaded->width, 1)),
                                   room.y * longest / static_cast<float>(std::max(loaded->height, 1))});
      const PhotoSize size = fit_photo(loaded->width, loaded->height, side, PhotoFit::NeverEnlarge);
      ImGui::Image(loaded->texture->id(), ImVec2(size.width, size.height));
      return;
    }
    if (const auto* failed = std::get_if<photo_entry::Failed>(entry)) {
      text(failed->text, {.wrap = true});
      if (ImGui::Button(text::photo_retry.data())) retry_product_photo(app, product);
      return;
    }
  }
  if (!product.image_url) {
    text(text::photo_none_in_brovik, {.wrap = true});
    return;
  }
  spinner();
  request_product_photo(app, product);
}

void draw_photo_window(RetailApp& app, const ImVec2& place) {
  if (!photos_of(app).product) return;
  bool open = true;
  ImGui::SetNextWindowPos(place, ImGuiCond_Appearing);
  // Its height follows the photo, which may arrive while it is open.
  ImGui::SetNextWindowSize(ImVec2(kPhotoWindowWidth, 0.0f), ImGuiCond_Appearing);
  keep_next_window_inside(text::photo_window_title.data(), FloatingHeight::FollowsContent);
  if (ImGui::Begin(text::photo_window_title.data(), &open, ImGuiWindowFlags_NoSavedSettings))
    show_product_photo_window(app, *photos_of(app).product, place);
  ImGui::End();
  if (!open) close_photo_window(app);
}

}  // namespace brovik::app
