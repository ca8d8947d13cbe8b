// The window's own actions: the main worker's sender, the sign-out and the store choice. Every
// send is a non-blocking try: a full or closed channel drops the command and shows the worker as
// busy, and the window goes on drawing.
#include <string>
#include <utility>

#include "app/cart/cart.hpp"
#include "app/product_card/product_card.hpp"
#include "app/window/app_state.hpp"
#include "app/window/texts.hpp"
#include "app/window/workers.hpp"
#include "base/texts.hpp"
#include "store/drafts.hpp"

namespace brovik::app {

bool send_worker_command(RetailApp& app, worker::MainCommand command, WhenRefused refused) {
  const bool quiet = refused == WhenRefused::StayQuiet;
  if (app.workers->main.commands.try_send(std::move(command)) != TrySend::Sent) {
    if (!quiet) set_status_line(app, std::string(text::main_worker_busy));
    return false;
  }
  ++app.main_commands_out;
  if (!quiet) set_status_line(app, {});
  return true;
}

bool sign_out(RetailApp& app) { return send_worker_command(app, worker::command::SignOut{}); }

void choose_store(RetailApp& app, std::uint64_t warehouse_id) {
  if (store_choice_locked(app) || app.selected_store == warehouse_id) return;
  if (!app.local_store) return set_status_line(app, std::string(text::session_invalid));
  auto draft = load_draft(*app.local_store, static_cast<std::int64_t>(warehouse_id));
  if (!draft) return set_status_line(app, session_error_text(draft.error()));
  take_draft(cart_of(app), std::move(draft).value());
  app.selected_store = warehouse_id;
  // The product card keeps its product: its figures are the new store's, read from the saved
  // snapshots at once and asked afresh of the service.
  drop_card_stock(card_of(app), {});
  if (card_of(app).product) select_product(app, Product(*card_of(app).product));
}

}  // namespace brovik::app
