// The settings section: its tabs, the connection tab (the sign-in screen, where the cashier signs
// out, with the session's refresh switch), the equipment tab and the photo tab. The section
// writes its own slice (the tab shown, the switch) and draws the other features' cards.
#include <imgui.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "app/core/app_state.hpp"
#include "app/core/texts.hpp"
#include "app/look/widgets.hpp"
#include "app/photos/photos.hpp"
#include "app/settings/settings.hpp"
#include "app/settings/texts.hpp"
#include "app/sign_in/sign_in.hpp"

namespace brovik::app {
namespace {

void settings_tabs(std::uint8_t& settings_tab) {
  constexpr std::array<std::string_view, 3> kTabs{text::settings_tab_connection, text::settings_tab_equipment,
                                                  text::settings_tab_photos};
  // Framed like the navigation's buttons, the chosen one in the brand blue, so that the row
  // reads as tabs and not as a line of text.
  for (std::uint8_t tab = 0; tab < kTabs.size(); ++tab) {
    if (tab > 0) ImGui::SameLine(0.0f, 6.0f);
    const bool chosen = settings_tab == tab;
    ImGui::PushStyleColor(ImGuiCol_Button, chosen ? colour::hovered_fill.u32() : colour::white.u32());
    ImGui::PushStyleColor(ImGuiCol_Border, chosen ? colour::accent.u32() : colour::widget_border.u32());
    ImGui::PushStyleColor(ImGuiCol_Text, chosen ? colour::accent.u32() : colour::text.u32());
    ImGui::PushFont(face(look::kBold));
    if (ImGui::Button(kTabs[tab].data()) && !chosen) settings_tab = tab;
    ImGui::PopFont();
    ImGui::PopStyleColor(3);
  }
}

}  // namespace

void show_settings_section(RetailApp& app) {
  SettingsState& settings = settings_of(app);
  if (ImGui::BeginChild("settings-scroll")) {
    text(text::section_settings, look::kHeading);
    space(10.0f);
    settings_tabs(settings.tab);
    ImGui::Separator();
    if (settings.tab == 0) {
      show_login_screen(app);
      ImGui::Separator();
      // The switch belongs to the session: it starts off with every sign-in and start.
      ImGui::BeginDisabled(!app.sale_scope);
      ImGui::Checkbox(text::auto_refresh_catalogue.data(), &settings.auto_refresh);
      ImGui::EndDisabled();
    }
    if (settings.tab == 1) show_equipment_settings(app);
    if (settings.tab == 2) show_photo_tab(app);
  }
  ImGui::EndChild();
}

}  // namespace brovik::app
