#include "app/window/state_check.hpp"

#include <cstdio>
#include <cstdlib>

#include "app/core/app_state.hpp"
#include "app/labels/labels.hpp"
#include "app/payment/payment.hpp"
#include "app/register/register.hpp"
#include "worker/messages.hpp"

namespace brovik::app {

std::optional<std::string_view> broken_state_rule(const RetailApp& app) {
  const bool session = app.sale_scope.has_value();
  if (session != app.local_store.has_value()) return "the store connection without the session or the session without it";
  if (app.selected_store) {
    if (!session) return "a selected store without a session";
    const bool listed = api::scope_store(*app.sale_scope, *app.selected_store) != nullptr;
    if (!listed && !store_choice_locked(app)) return "a selected store the scope does not list";
  }
  if (!session) {
    if (app.section != Section::Account) return "a section other than the sign-in page without a session";
    if (payment_of(app).checkout_busy || register_of(app).fiscal_busy || labels_of(app).print_busy)
      return "a session worker's command out without a session";
  }
  // Two waiting in the channel and one in the worker's hands.
  if (app.main_commands_out > worker::kMainChannelCapacity + 1) return "more main worker commands out than it can hold";
  if (register_of(app).fiscal_busy && register_of(app).config_store != app.selected_store)
    return "a register command out for a store other than the selected one";
  return std::nullopt;
}

void check_state([[maybe_unused]] const RetailApp& app) {
#ifndef NDEBUG
  if (const std::optional<std::string_view> broken = broken_state_rule(app)) {
    std::fprintf(stderr, "The window's state breaks a rule: %.*s.\n", static_cast<int>(broken->size()), broken->data());
    std::abort();
  }
#endif
}

}  // namespace brovik::app
