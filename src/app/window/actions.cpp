// The core's actions that touch several features, defined here, above them: the sign-out,
// entering a store (the store choice, a store the account lost), the locks of the store choice
// and of the navigation.
#include <optional>
#include <string>
#include <utility>

#include "app/cart/cart.hpp"
#include "app/core/app_state.hpp"
#include "app/core/texts.hpp"
#include "app/core/workers.hpp"
#include "app/look/filled_line.hpp"
#include "app/payment/payment.hpp"
#include "app/product_card/product_card.hpp"
#include "app/register/register.hpp"
#include "base/texts.hpp"
#include "store/drafts.hpp"

namespace brovik::app {

// The session's end would drop the answer still out, and a payment must reach its checkout.
bool sign_out_locked(const RetailApp& app) { return main_busy(app) || payment_in_progress(app); }

bool sign_out(RetailApp& app) {
  if (sign_out_locked(app)) return false;
  return send_worker_command(app, worker::command::SignOut{});
}

bool enter_store(RetailApp& app, std::optional<std::uint64_t> warehouse_id) {
  if (!app.local_store) {
    set_status_line(app, std::string(text::session_invalid));
    return false;
  }
  // The cart is the new store's draft, or empty without a store; a draft that cannot be read
  // leaves everything at the old store. The line names the store: when a lost store is left,
  // the store that failed is not the one the cashier had.
  Draft draft;
  if (warehouse_id) {
    auto loaded = load_draft(*app.local_store, static_cast<std::int64_t>(*warehouse_id));
    if (!loaded) {
      const api::Warehouse* store = app.sale_scope ? api::scope_store(*app.sale_scope, *warehouse_id) : nullptr;
      const std::string_view name = store != nullptr ? store_name(*store) : text::unnamed_store.data();
      set_status_line(app, std::string(filled_line(text::store_draft_unreadable, name,
                                                   session_error_text(loaded.error()))));
      return false;
    }
    draft = std::move(loaded).value();
  }
  take_draft(cart_of(app), std::move(draft));
  app.selected_store = warehouse_id;
  enter_card_store(app);
  enter_register_store(app);
  if (enter_payment_store(app)) app.section = Section::Selling;
  return true;
}

void choose_store(RetailApp& app, std::uint64_t warehouse_id) {
  if (store_choice_locked(app) || app.selected_store == warehouse_id) return;
  (void)enter_store(app, warehouse_id);
}

void leave_lost_store(RetailApp& app) {
  if (!app.sale_scope || !app.selected_store || store_choice_locked(app)) return;
  if (api::scope_store(*app.sale_scope, *app.selected_store) != nullptr) return;
  // Nothing of the dropped store may stay: when the first store cannot be entered either, the
  // window is left for no store, which always can be, and the failure stays in the status line.
  if (!enter_store(app, first_store_of(*app.sale_scope))) (void)enter_store(app, std::nullopt);
}

bool store_choice_locked(const RetailApp& app) { return main_busy(app) || register_of(app).fiscal_busy || payment_in_progress(app); }

bool change_section(RetailApp& app, Section section) {
  if (payment_in_progress(app)) return false;
  app.section = section;
  return true;
}

}  // namespace brovik::app
