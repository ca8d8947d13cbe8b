#pragma once
// The steps of the frame's rules that only the rules call; tests call them one at a time.
#include "app/app_state.hpp"

namespace brovik::app {

// One main event, as the pump applies it.
void apply_main_event(RetailApp& app, worker::MainEvent event);

// The drains of the print, fiscal and checkout events, and the two follow-ups that keep the
// register panel and the checkout state with the selected store and account.
void drain_print_events(RetailApp& app);
void drain_fiscal_events(RetailApp& app);
void follow_register_store(RetailApp& app);
void drain_checkout_events(RetailApp& app);
void follow_checkout_scope(RetailApp& app);

// After a fresh account check: builds the cash sale of the cart and asks the register to check
// it, or says in `checkout_status` why not.
void prepare_sale_intent(RetailApp& app);

}  // namespace brovik::app
