// The frame around the screens: the header, the status bar, the navigation with the store
// choice and the counters, the settings tab row.
#include <algorithm>
#include <array>
#include <string>

#include "app/catalogue/catalogue.hpp"
#include "app/core/app_state.hpp"
#include "app/core/texts.hpp"
#include "app/look/filled_line.hpp"
#include "app/look/widgets.hpp"
#include "app/payment/payment.hpp"
#include "app/sales/sales.hpp"
#include "app/window/screens.hpp"
#include "app/window/texts.hpp"
#include "base/texts.hpp"
#include "model/text_helpers.hpp"
#include "platform/window.hpp"

namespace brovik::app {
namespace {

constexpr float kHeaderLogoSide = 34.0f;

struct SectionButton {
  std::string_view label;
  Section section;
};

constexpr std::array kSectionButtons{
    SectionButton{text::section_selling, Section::Selling},
    SectionButton{text::section_products, Section::Products},
    SectionButton{text::section_returns, Section::Returns},
    SectionButton{text::section_shift, Section::Shift},
    SectionButton{text::section_orders, Section::Orders},
    SectionButton{text::section_settings, Section::SettingsPage},
};

// The navigation's "updated" line, formatted again only when the stored time changes: it is
// drawn in every frame (window thread only).
const std::string& updated_line(const std::string& updated) {
  static std::string formatted_for;
  static std::string line;
  if (line.empty() || formatted_for != updated) {
    formatted_for = updated;
    line = filled_line(text::catalogue_updated, format_stored_time(updated));
  }
  return line;
}

void section_button(RetailApp& app, const SectionButton& button) {
  const bool current = app.section == button.section;
  ImGui::PushStyleColor(ImGuiCol_Button, current ? colour::hovered_fill.u32() : colour::white.u32());
  ImGui::PushStyleColor(ImGuiCol_Text, current ? colour::accent.u32() : colour::text.u32());
  ImGui::PushFont(face(look::kBold));
  ImGui::PushID(static_cast<int>(button.section));
  if (ImGui::Button(button.label.data(), ImVec2(204.0f, 39.0f))) change_section(app, button.section);
  ImGui::PopID();
  ImGui::PopFont();
  ImGui::PopStyleColor(2);
}

// The closed list reads the current store's name; without one, the invitation to choose.
const char* chosen_name(const RetailApp& app) {
  const api::Warehouse* store = app.selected_store ? api::scope_store(*app.sale_scope, *app.selected_store) : nullptr;
  return store != nullptr && store->name && !store->name->empty() ? store->name->c_str() : text::store_choice_prompt.data();
}

// The closed list is 195 points wide, or as wide as the navigation allows when the current
// store's name needs more room beside the arrow: a name cut off mid-word (its closing "»") is
// no name at all.
float store_choice_width(const char* shown) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float needed = ImGui::CalcTextSize(shown).x + 2.0f * style.FramePadding.x + ImGui::GetFrameHeight();
  return std::min(std::max(195.0f, needed), ImGui::GetContentRegionAvail().x);
}

void store_choice(RetailApp& app) {
  std::optional<std::uint64_t> clicked;
  ImGui::BeginDisabled(store_choice_locked(app));
  const char* shown = chosen_name(app);
  ImGui::SetNextItemWidth(store_choice_width(shown));
  if (ImGui::BeginCombo("##warehouse", shown)) {
    for (std::size_t i = 0; i < app.sale_scope->warehouses.size(); ++i) {
      const auto& store = app.sale_scope->warehouses[i];
      const bool selected = app.selected_store == store.id;
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(store_name(store), selected) && !selected) clicked = store.id;
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::EndDisabled();
  if (app.sale_scope->warehouses.empty()) text(text::no_own_stores, {.wrap = true});
  // Applied after the list is drawn: it replaces the cart the rest of the frame shows.
  if (clicked) choose_store(app, *clicked);
}

}  // namespace

void show_header(RetailApp& app) {
  FrameLook logo_frame{.fill = colour::white.u32(), .margin = 6.0f, .rounding = 10.0f};
  logo_frame.width = kHeaderLogoSide + 2.0f * logo_frame.margin;
  const float top = ImGui::GetCursorPosY();
  {
    Frame frame(logo_frame);
    if (app.logo) {
      ImGui::Image(app.logo->id(), ImVec2(kHeaderLogoSide, kHeaderLogoSide));
    } else {
      ImGui::Dummy(ImVec2(kHeaderLogoSide, kHeaderLogoSide));
    }
  }
  ImGui::SameLine();
  ImGui::BeginGroup();
  text(text::product_name, {.size = 22.0f, .bold = true, .colour = colour::white.u32()});
  text(text::product_tagline, {.size = 12.0f, .colour = colour::white.u32()});
  ImGui::EndGroup();

  const TextLook version{.size = 12.0f, .colour = colour::white.u32()};
  const float spinner_width = main_busy(app) ? ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.x : 0.0f;
  const float right = ImGui::GetWindowContentRegionMax().x;
  ImGui::SameLine(right - text_size(text::early_version, version).x - spinner_width);
  ImGui::SetCursorPosY(top);
  text(text::early_version, version);
  if (main_busy(app)) {
    ImGui::SameLine();
    spinner(version.colour);
  }
}

void show_status_bar(const RetailApp& app) {
  const TextLook look{.size = 12.0f, .colour = colour::weak_text.u32()};
  if (!app.sale_scope) {
    text(text::status_signed_out, look);
  } else if (!app.status_text.empty()) {
    text(app.status_text, look);
  } else {
    text(text::status_idle, look);
  }
}

void show_navigation(RetailApp& app) {
  ImGui::BeginChild("navigation-scroll");
  space(12.0f);
  ImGui::BeginDisabled(payment_in_progress(app));
  for (const auto& button : kSectionButtons) section_button(app, button);
  ImGui::EndDisabled();

  ImGui::Separator();
  text(text::current_store, look::kHeading);
  store_choice(app);

  ImGui::Separator();
  const CatalogueState& catalogue = catalogue_of(app);
  text(filled_line(text::catalogue_count, catalogue.catalog->size()), look::kSmall);
  if (catalogue.updated) text(updated_line(*catalogue.updated), look::kSmall);
  text(filled_line(text::outbox_queue, sales_of(app).count), look::kSmall);
  ImGui::EndChild();
}

void show_session_check() { ImGui::TextUnformatted(text::session_check.data()); }

}  // namespace brovik::app
