// The payment's actions: the account check's answer, the checkout worker's senders and events,
// and the store's recorded checkout followed when the account or the store changes. An event
// of an ended session is released without touching anything, not even the busy mark: the reset
// has already set the state it belongs to.
#include <cstdio>
#include <string>
#include <utility>
#include <variant>

#include "api/account.hpp"
#include "app/cart/cart.hpp"
#include "app/core/app_state.hpp"
#include "app/core/workers.hpp"
#include "app/look/filled_line.hpp"
#include "app/payment/payment.hpp"
#include "app/payment/texts.hpp"
#include "app/register/register.hpp"
#include "app/sales/sales.hpp"
#include "base/limits.hpp"
#include "base/texts.hpp"
#include "model/sale.hpp"
#include "model/text_helpers.hpp"
#include "platform/local_time.hpp"
#include "store/drafts.hpp"
#include "store/settings.hpp"

namespace brovik::app {
namespace {

// Once no checkout is left, the cart is what the store's draft holds. The draft is the truth:
// a sale whose answer went to an ended session (a reset while its Pay ran) has deleted it after
// the new session read it into the cart, and the cart must not go on offering the sold lines.
void reload_cart_when_idle(RetailApp& app) {
  if (payment_of(app).checkout_busy || payment_of(app).active_checkout || !app.local_store || !app.selected_store) return;
  auto draft = load_draft(*app.local_store, static_cast<std::int64_t>(*app.selected_store));
  if (!draft) {
    payment_of(app).status = session_error_text(draft.error());
    return;
  }
  take_draft(cart_of(app), std::move(draft).value());
}

// The store's active checkout and outbox as they stand after a Pay or Cancel, and the cart
// with them.
void reload_checkout_state(RetailApp& app) {
  if (!app.local_store) return;
  PaymentState& payment = payment_of(app);
  if (auto active = active_checkout(*app.local_store)) {
    payment.active_checkout = std::move(active).value();
  } else {
    payment.status = session_error_text(active.error());
  }
  recount_outbox(app);
  reload_cart_when_idle(app);
}

void apply_checkout_event(RetailApp& app, checkout::CheckoutEvent event) {
  PaymentState& payment = payment_of(app);
  payment_of(app).checkout_busy = false;
  payment.settling_until.reset();
  if (event.preflight) {
    payment.preflight_passed = event.result.has_value();
    payment.status = event.result ? std::string(text::preflight_passed) : session_error_text(event.result.error());
    return;
  }
  const auto* settling =
      event.result ? nullptr : std::get_if<SignInError::RegisterSettling>(&event.result.error().kind());
  if (settling != nullptr) {
    SettleWaitLine wait = settle_wait_line(settling->readable_from, app.clock.unix_seconds());
    payment.status = std::move(wait.sentence);
    if (wait.until != 0) payment.settling_until = wait.until;
  } else if (!event.result) {
    payment.status = session_error_text(event.result.error());
  } else if (const auto& sale = *event.result) {
    payment.status =
        std::string(text::receipt_printed_prefix) + sale->number + std::string(text::receipt_printed_suffix);
    set_status_line(app, payment.status);
    empty_cart(cart_of(app));
    // Quiet: the status line keeps the receipt's text, and when the worker cannot take the
    // command the sale goes with its own 30 s pass.
    (void)send_worker_command(app, worker::command::SendSales{}, WhenRefused::StayQuiet);
  } else {
    payment.status = text::payment_cancelled;
  }
  take_requisites_answer(payment, event.result);
  reload_checkout_state(app);
}

// The window's one sender of checkout commands: accepted sets the busy mark, which only the
// command's answer clears; refused (full or closed) shows `refused` as the sale's line.
bool send_checkout_command(RetailApp& app, checkout::CheckoutCommand command, std::string_view refused) {
  PaymentState& payment = payment_of(app);
  if (app.workers->checkout.commands.try_send(std::move(command)) != TrySend::Sent) {
    payment.status = refused;
    return false;
  }
  payment.checkout_busy = true;
  return true;
}

}  // namespace

bool payment_in_progress(const RetailApp& app) {
  const PaymentState& payment = payment_of(app);
  return payment.checkout_busy || payment.prepared_intent.has_value() || payment.active_checkout.has_value();
}

void ask_cancel_preparation(PaymentState& payment) { payment.cancel_dialog_open = true; }

void apply_account_checked(RetailApp& app, api::AccountCheck checked) {
  if (!session_of(app, checked.scope)) return;
  take_refreshed_scope(app, std::move(checked.scope));
  payment_of(app).service_unreachable = checked.offline;
  prepare_sale_intent(app);
}

void account_check_failed(RetailApp& app, const SignInError& error) {
  if (!session_ended_by(app, error)) payment_of(app).status = session_error_text(error);
}

void start_cash_payment(RetailApp& app) {
  PaymentState& payment = payment_of(app);
  if (!app.sale_scope || !payment.prepared_intent || payment.checkout_busy) return;
  checkout::PreflightCommand command{*app.sale_scope, register_of(app).operator_password, *payment.prepared_intent,
                                     app.session_generation};
  if (!send_checkout_command(app, std::move(command), text::checkout_worker_busy)) return;
  payment.preflight_passed = false;
  payment.status = text::checking_register_before_cash;
}

std::optional<std::int64_t> received_cash(const PaymentState& payment) {
  if (!payment.prepared_intent) return std::nullopt;
  const std::optional<std::int64_t> amount = parse_money_input(payment.received_input);
  if (!amount || *amount < payment.prepared_intent->total_minor || *amount > kMaxMoneyMinor) return std::nullopt;
  return amount;
}

bool cash_confirmable(const RetailApp& app) {
  return received_cash(payment_of(app)) && payment_of(app).preflight_passed && !payment_of(app).checkout_busy;
}

void confirm_cash_payment(RetailApp& app) {
  PaymentState& payment = payment_of(app);
  if (!cash_confirmable(app)) return;
  Intent intent = *payment.prepared_intent;
  intent.received_minor = *received_cash(payment);
  if (!app.local_store) {
    payment.status = text::session_invalid;
    return;
  }
  // Recorded only while the stored draft is still the intent's cart; from here on the draft is
  // frozen and the checkout worker takes the sale to its end, whatever happens to the window.
  if (auto begun = begin_checkout(*app.local_store, intent); !begun) {
    payment.status = session_error_text(begun.error());
    return;
  }
  payment.prepared_intent.reset();
  payment.active_checkout = ActiveCheckout{std::move(intent), CheckoutPhase::Prepared};
  start_payment_preparation(app, false);
}

void close_cash_payment(RetailApp& app) { payment_of(app).prepared_intent.reset(); }

void confirm_cancel_preparation(RetailApp& app) {
  payment_of(app).cancel_dialog_open = false;
  start_payment_preparation(app, true);
}

bool start_payment_preparation(RetailApp& app, bool cancel, std::optional<checkout::PrintedRequisites> requisites) {
  PaymentState& payment = payment_of(app);
  if (!app.sale_scope || payment.checkout_busy) return false;
  const Secret& password = register_of(app).operator_password;
  const bool typed = requisites.has_value();
  checkout::CheckoutCommand command =
      cancel ? checkout::CheckoutCommand{checkout::CancelCommand{*app.sale_scope, app.session_generation}}
             : checkout::CheckoutCommand{
                   checkout::PayCommand{*app.sale_scope, password, app.session_generation, std::move(requisites)}};
  // Refused, the password stays, so that the cashier can repeat the action.
  if (!send_checkout_command(app, std::move(command), text::checkout_worker_busy_wait)) return false;
  payment.status = cancel ? text::cancelling_preparation : typed ? text::completing_from_requisites : text::paying;
  wipe_operator_password(register_of(app));
  return true;
}

void drain_checkout_events(RetailApp& app) {
  while (auto event = app.workers->checkout.events.try_receive().value) {
    if (event->generation == app.session_generation) {
      apply_checkout_event(app, std::move(*event));
    } else if (!event->preflight && app.sale_scope && !payment_of(app).checkout_busy) {
      // The answer itself belongs to an ended session, but the sale it reports may have changed
      // this session's store after the session read it.
      reload_checkout_state(app);
    }
  }
}

std::string_view sale_line(const RetailApp& app) {
  const PaymentState& payment = payment_of(app);
  if (payment.settling_until && app.clock.unix_seconds() >= *payment.settling_until)
    return text::register_result_unknown;
  return payment.status;
}

std::optional<std::chrono::milliseconds> sale_line_changes_in(const RetailApp& app) {
  const PaymentState& payment = payment_of(app);
  const std::uint64_t now = app.clock.unix_seconds();
  if (!payment.settling_until || now >= *payment.settling_until) return std::nullopt;
  return std::chrono::seconds(*payment.settling_until - now);
}

SettleWaitLine settle_wait_line(std::uint64_t readable_from, std::uint64_t now) {
  // An answer judged before it came here may name a moment that has passed since: judged again
  // by the window's own clock, it never names a time gone by.
  if (readable_from <= now) return {std::string(text::register_result_unknown), 0};
  // Said in whole minutes, so the minute named is the first one in which the register can be
  // read throughout; every zone's offset is whole minutes.
  const std::uint64_t until = readable_from + (60 - readable_from % 60) % 60;
  const auto local = until <= kMaxOccurredAt ? platform::local_time(static_cast<std::int64_t>(until)) : std::nullopt;
  if (!local) return {std::string(text::register_result_unknown), 0};
  char time[8];
  std::snprintf(time, sizeof time, "%02d:%02d", local->hour, local->minute);
  return {std::string(filled_line(text::register_settle_wait, std::string_view(time))), until};
}

bool enter_payment_store(RetailApp& app) {
  PaymentState& payment = payment_of(app);
  // The sale's line of the store left, whatever it said, is not this store's.
  payment.status.clear();
  payment.settling_until.reset();
  std::optional<CheckoutScope> key;
  if (app.sale_scope && app.selected_store)
    key = CheckoutScope{app.sale_scope->client_id, app.sale_scope->user_id, *app.selected_store};
  payment.checkout_scope = key;
  payment.requisites.reset();  // they were typed for another store's checkout
  payment.sale_settings = {};
  if (app.local_store && app.selected_store) {
    auto settings = load_checkout_settings(*app.local_store, checkout_settings_key(*app.selected_store));
    if (settings) payment.sale_settings = std::move(settings).value();
  }
  // The form starts from the settings loaded for the store; the sales keep those until the form
  // is saved. What was said of another store's settings does not describe these.
  payment.sale_settings_form = SaleSettingsForm{key, payment.sale_settings};
  payment.settings_status.clear();
  if (!app.local_store) return false;
  auto active = active_checkout(*app.local_store);
  if (!active) {
    payment.status = session_error_text(active.error());
    return false;
  }
  payment.active_checkout = std::move(active).value();
  if (!payment.active_checkout) return false;
  // A sale interrupted by a crash or a closed window is taken up again at once.
  start_payment_preparation(app, false);
  return true;
}

}  // namespace brovik::app
