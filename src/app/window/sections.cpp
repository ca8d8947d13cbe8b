// The central panel of the signed-in window: one section at a time, the two placeholder sections
// among them; each other section is its feature's screen.
#include <array>

#include "app/cart/cart.hpp"
#include "app/catalogue/catalogue.hpp"
#include "app/core/app_state.hpp"
#include "app/look/filled_line.hpp"
#include "app/look/widgets.hpp"
#include "app/payment/payment.hpp"
#include "app/photos/photos.hpp"
#include "app/register/register.hpp"
#include "app/settings/settings.hpp"
#include "app/sign_in/sign_in.hpp"
#include "app/window/screens.hpp"
#include "app/window/texts.hpp"

namespace brovik::app {
namespace {

// The fixed texts of a placeholder section; the items are a four-slot array, so every slot is
// drawn as its own line.
struct Placeholder {
  std::string_view heading;
  std::string_view description;
  std::array<std::string_view, 4> items;
};

constexpr Placeholder kReturns{text::returns_heading,
                               text::returns_description,
                               {text::returns_item_search, text::returns_item_refund, text::returns_item_reason,
                                text::returns_item_marking}};
constexpr Placeholder kOrders{text::orders_heading,
                              text::orders_description,
                              {text::orders_item_store, text::orders_item_picking, text::orders_item_statuses,
                               text::orders_item_stock}};

// Draws the heading, the wrapped description, then each item as one wrapped line filled into the
// item pattern, and the closing note, with 20 points of space before and after the item list.
void placeholder(const Placeholder& section) {
  text(section.heading, look::kHeading);
  text(section.description, {.wrap = true});
  space(20.0f);
  for (std::string_view item : section.items) text(filled_line(text::placeholder_item, item), {.wrap = true});
  space(20.0f);
  text(text::placeholder_note, {.wrap = true});
}

}  // namespace

// Draws one screen, chosen by app.section alone, below 16 points of top space; a section value
// that no case names draws only that space.
void show_central_section(RetailApp& app) {
  space(16.0f);
  switch (app.section) {
    case Section::Selling:
      // Nothing of the sale changes while a payment is in progress.
      ImGui::BeginDisabled(payment_in_progress(app));
      // The disabled scope opened above must close before the break, so the sale screen stays
      // between the begin and end calls.
      show_sale_screen(app);
      ImGui::EndDisabled();
      break;
    case Section::Products: show_catalogue_screen(app); break;
    // Returns and Orders share one drawing routine and differ only in their constant texts.
    case Section::Returns: placeholder(kReturns); break;
    case Section::Orders: placeholder(kOrders); break;
    case Section::Shift: show_shift_screen(app); break;
    case Section::SettingsPage: show_settings_section(app); break;
    case Section::Account: show_login_screen(app); break;
  }
}

}  // namespace brovik::app
