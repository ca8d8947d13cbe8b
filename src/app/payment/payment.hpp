#pragma once
// The payment feature: the cash sale from the account check to the printed receipt. The cart
// becomes an intent after a fresh account check, the checkout worker checks the register and
// then pays or cancels; every step's outcome is the payment's own status line.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/sign_in_error.hpp"
#include "model/intent.hpp"
#include "model/receipt.hpp"
#include "model/sale.hpp"
#include "model/sale_settings.hpp"
#include "store/checkout/checkouts.hpp"

namespace brovik::api {
struct AccountCheck;
}

namespace brovik::app {

struct RetailApp;

// The account and store for which `sale_settings` and `active_checkout` were last loaded.
struct CheckoutScope {
  std::uint64_t client_id = 0;
  std::uint64_t user_id = 0;
  std::uint64_t warehouse_id = 0;
  friend bool operator==(const CheckoutScope&, const CheckoutScope&) = default;
};

// The equipment tab's form of the store's sale settings. It is edited apart from
// `sale_settings`, which the sales take, so that a choice takes effect only once it is saved;
// it starts from `sale_settings` whenever the store is entered.
struct SaleSettingsForm {
  std::optional<CheckoutScope> scope;  // the `checkout_scope` it was started for
  checkout::Settings edited;
  friend bool operator==(const SaleSettingsForm&, const SaleSettingsForm&) = default;
};

// The receipt the register made for the recorded checkout without telling its fiscal sign and
// shift number, while the cashier types them from the paper. Kept while the checkout worker's
// answers say the receipt waits for them.
struct RequisitesForm {
  std::uint64_t document_number = 0;  // shown, not typed
  std::string fiscal_sign;
  std::string shift_number;
  // Each typed a second time: the sale keeps what is sent for good, and nothing can check it
  // against the register, so a slip of the hand must come twice alike to get through.
  std::string fiscal_sign_again;
  std::string shift_number_again;
  bool sent = false;  // the last Pay carried the typed values
  friend bool operator==(const RequisitesForm&, const RequisitesForm&) = default;
};

struct PaymentState {
  std::string received_input;
  std::optional<Intent> prepared_intent;  // the cash payment window is open while present
  std::optional<ActiveCheckout> active_checkout;
  // A checkout command is out: set by its sender, cleared by its answer.
  bool checkout_busy = false;
  bool preflight_passed = false;
  std::string status;  // the sale's: the cash window and the cart panel show it
  // The register of the recorded checkout may not be read before this moment (Unix seconds, the
  // whole minute `status` names); the cart panel says so until then (`sale_line`).
  std::optional<std::uint64_t> settling_until;
  // The equipment tab's line under the sale settings form, which shows no sale's text.
  std::string settings_status;
  bool cancel_dialog_open = false;
  bool service_unreachable = false;
  std::optional<CheckoutScope> checkout_scope;
  checkout::Settings sale_settings;
  SaleSettingsForm sale_settings_form;
  std::optional<RequisitesForm> requisites;
};
// The session's slice of this feature.
PaymentState& payment_of(RetailApp& app);
const PaymentState& payment_of(const RetailApp& app);

// A payment is being prepared, recorded or run by the checkout worker.
bool payment_in_progress(const RetailApp& app);

// The cancel window, asked for from the cart panel while a recorded checkout waits.
void ask_cancel_preparation(PaymentState& payment);

// The main worker's fresh account check of the session's account: the scope is taken and the
// cart becomes the cash sale's intent.
void apply_account_checked(RetailApp& app, api::AccountCheck checked);
void account_check_failed(RetailApp& app, const SignInError& error);

// After a fresh account check: builds the cash sale of the cart and asks the register to check
// it, or says in the payment's status line why not.
void prepare_sale_intent(RetailApp& app);

// The checkout worker's senders: `Preflight` for the prepared intent, and `Pay` (cancel
// false, with the requisites the cashier typed when given) or `Cancel` for the store's recorded
// checkout. True when the command went.
void start_cash_payment(RetailApp& app);
bool start_payment_preparation(RetailApp& app, bool cancel,
                               std::optional<checkout::PrintedRequisites> requisites = std::nullopt);

// "Сохранить настройки продажи": the form's settings, once complete and with the session there,
// are stored for the selected store and become the ones the sales take. The outcome is the
// payment's status line.
void save_sale_settings(RetailApp& app);

// The form itself, drawn by the equipment tab (sale_settings_form.cpp).
void show_sale_settings(RetailApp& app);
// The cash the cashier typed in the cash window, when it pays the prepared intent: at least its
// total and no more than the largest amount a sale takes. Nothing otherwise.
std::optional<std::int64_t> received_cash(const PaymentState& payment);

// Whether the cash window's confirm button takes a click: the register check passed, no command
// is out and the typed cash covers the total.
bool cash_confirmable(const RetailApp& app);

// The cashier confirmed the cash: the prepared intent is recorded in the store with the amount
// received (the cart is frozen from then on) and `Pay` is sent. A refusal of the store leaves
// the window open with its text.
void confirm_cash_payment(RetailApp& app);

// The cash window closed before confirming: nothing is recorded, the saved draft stays.
void close_cash_payment(RetailApp& app);

// The cancel window's confirmation: `Cancel` for the recorded checkout.
void confirm_cancel_preparation(RetailApp& app);

// The checkout worker's events waiting now.
void drain_checkout_events(RetailApp& app);

// The sale's line as the cart panel shows it: `status`, except once the register's wait that it
// names is over, when the result is unknown again until the next check reads the register.
std::string_view sale_line(const RetailApp& app);
// How long until `sale_line` changes by the clock alone; none when it does not.
std::optional<std::chrono::milliseconds> sale_line_changes_in(const RetailApp& app);
// The sentence of an unknown result that the register cannot tell before `readable_from` (Unix
// seconds): the local time, in whole minutes rounded up, from which it can, and that minute. A
// moment `now` has reached (zero among them) is no wait: the register can be read now, and the
// sentence is the unknown result alone, with no minute (`until` 0), as for a moment that cannot
// be said.
struct SettleWaitLine {
  std::string sentence;
  std::uint64_t until = 0;
};
SettleWaitLine settle_wait_line(std::uint64_t readable_from, std::uint64_t now);

// The payment's part of entering a store (core/app_state.hpp, `enter_store`): the store's
// sale settings and their form replaced by value, the requisites typed for another store and
// the sale's line of another store's sale dropped, and a recorded checkout taken up again at
// once (true then: the window shows the sale and its line).
bool enter_payment_store(RetailApp& app);


// ---- A receipt made without its requisites ----

// A Pay's answer: the requisites form opens for the receipt it names (kept, with what was typed,
// for the same receipt; a refusal of the values typed says so in the status line), and closes
// with any other answer.
void take_requisites_answer(PaymentState& payment, const Result<std::optional<Sale>, SignInError>& result);
// What the form holds, when it reads as the requisites of a receipt: the fiscal sign and the
// shift number as digits (white space around them dropped), held to the rules of any receipt's,
// each typed twice alike. Otherwise the sentence that says what to correct.
Result<checkout::PrintedRequisites, std::string_view> typed_requisites(const RequisitesForm& form);
// "Сохранить реквизиты и завершить продажу": the typed requisites go with `Pay`, or the status
// line says why not.
void submit_receipt_requisites(RetailApp& app);

// ---- Screens ----

// The cash payment window while an intent is prepared, with the confirm step after it, and the
// cancel window while it is asked for.
void show_payment_windows(RetailApp& app);

// "<prefix>1234.05 руб." written into `out`: the cash window draws its amounts every frame it
// is open, without allocating.
using AmountLine = std::array<char, 96>;
std::string_view amount_line(AmountLine& out, std::string_view prefix, std::int64_t minor);

// The cash window's contents for `due_minor`; `confirmed` is set by a click on the confirm
// button.
void show_cash_payment_dialog(RetailApp& app, std::int64_t due_minor, bool& confirmed);
void show_cancel_preparation_dialog(RetailApp& app);

// The window "Реквизиты чека" while the form is open, and its contents.
void show_receipt_requisites_window(RetailApp& app);
void show_receipt_requisites_dialog(RetailApp& app);

}  // namespace brovik::app
