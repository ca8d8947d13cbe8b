// The settings' photo tab: the settings card, the folder it resolves to, the preload buttons
// and the preload's line. The card edits its own form only; everything it puts into effect
// goes through the photos' actions.
#include <imgui.h>

#include <string>

#include "app/core/app_state.hpp"
#include "app/look/widgets.hpp"
#include "app/photos/photos.hpp"
#include "app/photos/texts.hpp"
#include "media/photo_cache_dir.hpp"
#include "platform/window.hpp"

namespace brovik::app {
namespace {

// Upper bound on the folder text's length, handed to text_field with the field.
constexpr std::size_t kFolderMaxChars = 4096;
constexpr float kFolderFieldWidth = 530.0f;

// The folder the edited settings resolve to for the session's account and user.
const std::optional<std::string>& folder_of_form(const RetailApp& app, PhotosState& photos) {
  // Resolving is repeated only when the form differs from the one last resolved; otherwise the
  // cached folder is returned, so the folder is not recomputed every frame.
  auto& line = photos.folder_line;
  if (line.of != photos.form) {
    line.of = photos.form;
    line.folder.reset();
    // A folder is shown only when resolving succeeds and yields a cache; an error or no cache
    // leaves it empty and the line hidden.
    if (auto resolved = media::photo_cache_dir(photos.form, app.sale_scope->client_id, app.sale_scope->user_id);
        resolved && resolved->has_value())
      line.folder = (*resolved)->folder.string();
  }
  return line.folder;
}

}  // namespace

void show_photo_settings(RetailApp& app) {
  media::PhotoSettings& form = photos_of(app).form;
  ImGui::Checkbox(text::photo_cache_enabled.data(), &form.enabled);
  // Turning the cache off greys out the fields below but keeps their values in the form.
  ImGui::BeginDisabled(!form.enabled);
  ImGui::Checkbox(text::photo_preload_after_import.data(), &form.preload);
  text(text::photo_folder_label, {});
  text_field("##photo-folder", form.directory, kFolderMaxChars,
             {.hint = text::photo_folder_hint.data(), .width = kFolderFieldWidth});
  text(text::photo_limit_label, {});
  ImGui::SameLine();
  ImGui::SetNextItemWidth(120.0f);
  // AlwaysClamp keeps max_mb between the media limits even when a value is typed in.
  ImGui::DragScalar("##photo-limit", ImGuiDataType_U32, &form.max_mb, 1.0f, &media::kMinPhotoCacheMb,
                    &media::kMaxPhotoCacheMb, "%u", ImGuiSliderFlags_AlwaysClamp);
  text(text::photo_folder_note, look::kWeakSmallWrapped);
  ImGui::EndDisabled();
  // The form takes effect only through save_photo_settings_ui; until then the settings in use are
  // unchanged.
  if (styled_button(text::photo_settings_save.data())) save_photo_settings_ui(app);
}

void show_preload_controls(RetailApp& app) {
  const PhotosState& photos = photos_of(app);
  ImGui::BeginDisabled(!preload_now_allowed(photos));
  // Both button presses are read before either action runs, so both buttons are drawn with the
  // enabled states of the frame's start.
  const bool now = ImGui::Button(text::preload_now.data());
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::BeginDisabled(!photos.preload_running);
  const bool stop = ImGui::Button(text::preload_stop.data());
  ImGui::EndDisabled();
  if (now) preload_now(app);
  if (stop) stop_preload(app);
}

void show_photo_tab(RetailApp& app) {
  text(text::photos_heading, {.size = 20.0f, .bold = true});
  text(text::photos_offline_note, {.wrap = true});
  space(16.0f);
  {
    Frame card(card_frame());
    show_photo_settings(app);
  }
  // folder_of_form dereferences sale_scope, so it is called only while a session exists.
  if (app.sale_scope)
    if (const auto& folder = folder_of_form(app, photos_of(app))) {
      space(12.0f);
      text(text::photo_profile_folder, {});
      text(*folder, {.wrap = true});
    }
  space(12.0f);
  show_preload_controls(app);
  text(photos_of(app).status, {.wrap = true});
}

}  // namespace brovik::app
