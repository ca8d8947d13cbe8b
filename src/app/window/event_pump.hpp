#pragma once
// The steps of the frame's rules that only the rules call; tests call them one at a time.
#include "app/core/app_state.hpp"
#include "app/core/workers.hpp"

namespace brovik::app {

// One main event, as the pump applies it: handed to the feature that owns what it changes.
void apply_main_event(RetailApp& app, worker::MainEvent event);

// A session of `scope`'s account, built from its store: the event pump's start of a restored
// or signed-in session.
void start_session(RetailApp& app, api::SaleScope scope);

}  // namespace brovik::app
