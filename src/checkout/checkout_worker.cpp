#include "checkout/checkout_worker.hpp"

#include <cassert>
#include <thread>
#include <type_traits>

#include "api/sale_scope.hpp"
#include "checkout/sale_from_receipt.hpp"
#include "checkout/texts.hpp"
#include "model/texts.hpp"
#include "platform/clock.hpp"
#include "platform/test_seams.hpp"
#include "store/checkout/checkout_sale.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/sales/record_sale.hpp"

namespace brovik::checkout {
namespace {

using P = CheckoutPhase;
using SaleResult = Result<Sale, SignInError>;

Failure<SignInError> cannot_continue() { return fail(SignInError::message(text::sale_check_failed)); }

// Zeros the command's password when the command's handling ends, whichever way it ends.
class PasswordEraser {
 public:
  explicit PasswordEraser(Secret* password) : password_(password) {}
  PasswordEraser(const PasswordEraser&) = delete;
  PasswordEraser& operator=(const PasswordEraser&) = delete;
  ~PasswordEraser() {
    if (password_ != nullptr) password_->erase();
  }

 private:
  Secret* password_;
};

// While the checkout is Prepared the cashier can still cancel and no money step has begun,
// so the whole sale test applies. From Paid on the money is taken and a receipt may exist:
// a role, store or organisation changed on the server since must not make the sale
// unrecordable, so only the account, the user and the scope's time are asked for (the store
// still checks the account the file belongs to when it records the sale).
bool scope_admits(const api::SaleScope& scope, const ActiveCheckout& checkout) {
  if (checkout.phase == P::Prepared) return api::session_permits_sale(scope, checkout.intent);
  return api::scope_covers_account(scope, checkout.intent.client_id, checkout.intent.user_id) &&
         api::scope_unexpired(scope, platform::unix_now_secs());
}

Result<void, SignInError> move_phase(LocalStore& store, const Intent& intent, P from, P to) {
  if (auto moved = set_checkout_phase(store, intent.operation_id, from, to); !moved) return moved;
  platform::fault_point(platform::fault_name::checkout_phase_moved);
  return {};
}

// The run ended after the sale was stored and before Complete: the receipt exists and is the
// stored sale's, so only the journal's row is cleared and the phase set.
SaleResult finish_stored(LocalStore& store, const Intent& intent, Sale sale, const Secret& password,
                         const ReceiptJobRunner& jobs) {
  if (sale.client_id != intent.client_id || sale.user_id != intent.user_id || sale.warehouse_id != intent.warehouse_id)
    return fail(SignInError::session_invalid());
  if (auto acked = jobs(intent, ReceiptAction::Ack, password, std::nullopt); !acked)
    return fail(std::move(acked).error());
  platform::fault_point(platform::fault_name::checkout_acknowledged);
  if (auto moved = move_phase(store, intent, P::FiscalPending, P::Complete); !moved) return fail(std::move(moved).error());
  return sale;
}

Result<std::optional<Sale>, SignInError> answer(PreflightCommand& command, const ReceiptJobRunner& jobs) {
  if (!api::session_permits_sale(command.scope, command.intent)) return fail(SignInError::session_invalid());
  // A receipt the job may return for a check is of no use to the sale.
  if (auto checked = jobs(command.intent, ReceiptAction::Preflight, command.password, std::nullopt); !checked)
    return fail(std::move(checked).error());
  return std::optional<Sale>();
}

// The store's active checkout, when the command's scope admits it.
Result<ActiveCheckout, SignInError> admitted_checkout(LocalStore& store, const api::SaleScope& scope) {
  auto active = active_checkout(store);
  if (!active) return fail(std::move(active).error());
  if (!*active) return cannot_continue();
  if (!scope_admits(scope, **active)) return fail(SignInError::session_invalid());
  return std::move(**active);
}

Result<std::optional<Sale>, SignInError> answer(PayCommand& command, const ReceiptJobRunner& jobs) {
  auto store = open_store(command.scope.client_id, command.scope.user_id);
  if (!store) return fail(std::move(store).error());
  if (auto admitted = admitted_checkout(*store, command.scope); !admitted) return fail(std::move(admitted).error());
  auto sale = advance_checkout(*store, command.password, jobs, command.requisites);
  if (!sale) return fail(std::move(sale).error());
  return std::optional<Sale>(std::move(*sale));
}

Result<std::optional<Sale>, SignInError> answer(CancelCommand& command, const ReceiptJobRunner&) {
  auto store = open_store(command.scope.client_id, command.scope.user_id);
  if (!store) return fail(std::move(store).error());
  auto admitted = admitted_checkout(*store, command.scope);
  if (!admitted) return fail(std::move(admitted).error());
  if (auto moved = set_checkout_phase(*store, admitted->intent.operation_id, P::Prepared, P::Canceled); !moved)
    return fail(std::move(moved).error());
  return std::optional<Sale>();
}

}  // namespace

ReceiptJobRunner own_receipt_jobs() {
  return [](const Intent& intent, ReceiptAction action, const Secret& password,
            const std::optional<PrintedRequisites>& requisites) {
    return run_receipt_job(intent, action, password, requisites);
  };
}

SaleResult advance_checkout(LocalStore& store, const Secret& password, const ReceiptJobRunner& jobs,
                            const std::optional<PrintedRequisites>& requisites) {
  auto active = active_checkout(store);
  if (!active) return fail(std::move(active).error());
  if (!*active) return cannot_continue();
  const Intent& intent = (*active)->intent;
  const P phase = (*active)->phase;

  auto stored = sale_by_operation(store, intent.operation_id);
  if (!stored) return fail(std::move(stored).error());
  if (*stored) return finish_stored(store, intent, std::move(**stored), password, jobs);

  // No register is asked for anything until a bank terminal kit takes card money.
  if (intent.tender == Tender::Card) return fail(SignInError::message(text::card_payment_needs_bank_kit));
  // Requisites typed from a paper receipt belong to a receipt already asked for; a checkout that
  // has not asked for one has no paper, and they must not start a print.
  if (requisites && phase != P::FiscalPending) return cannot_continue();

  ReceiptAction action = ReceiptAction::Print;
  switch (phase) {
    case P::Prepared:
      if (auto checked = jobs(intent, ReceiptAction::Preflight, password, std::nullopt); !checked)
        return fail(std::move(checked).error());
      if (auto moved = move_phase(store, intent, P::Prepared, P::Paid); !moved) return fail(std::move(moved).error());
      [[fallthrough]];
    case P::Paid:
      if (auto moved = move_phase(store, intent, P::Paid, P::FiscalPending); !moved) return fail(std::move(moved).error());
      action = ReceiptAction::Print;
      break;
    case P::FiscalPending:
      action = ReceiptAction::Resume;
      break;
    case P::Complete:
    case P::Canceled:
      return cannot_continue();
  }

  // From here a failure leaves the checkout FiscalPending: the next Pay resumes, and the
  // journal's row keeps the register from printing the operation twice.
  auto receipt = jobs(intent, action, password, requisites);
  if (!receipt) return fail(std::move(receipt).error());
  if (!*receipt) return cannot_continue();
  platform::fault_point(platform::fault_name::checkout_receipt_received);

  auto sale = sale_from_receipt(intent, **receipt);
  if (!sale) return fail(std::move(sale).error());
  if (auto recorded = record_sale(store, *sale); !recorded) return fail(std::move(recorded).error());
  platform::fault_point(platform::fault_name::checkout_sale_recorded);
  return finish_stored(store, intent, std::move(*sale), password, jobs);
}

CheckoutEvent answer_checkout_command(CheckoutCommand& command, const ReceiptJobRunner& jobs) {
  return std::visit(
      [&](auto& c) {
        Secret* password = nullptr;
        if constexpr (requires { c.password; }) password = &c.password;
        const PasswordEraser eraser(password);
        constexpr bool preflight = std::is_same_v<std::decay_t<decltype(c)>, PreflightCommand>;
        return CheckoutEvent{answer(c, jobs), c.generation, preflight};
      },
      command);
}

void checkout_worker_loop(CheckoutSide side, const ReceiptJobRunner& jobs) {
  while (auto command = side.next()) {
    CheckoutEvent event = answer_checkout_command(*command, jobs);
    assert(std::visit(
        [](const auto& c) {
          if constexpr (requires { c.password; }) return c.password.zeroed();
          return true;
        },
        *command));
    // The command, its password (already zeroed), its scope and intent go before the
    // answer waits for the window.
    command.reset();
    if (!side.answer(std::move(event))) return;
  }
}

CheckoutEnds spawn_checkout_worker(GuiContext gui, ReceiptJobRunner jobs) {
  auto [ends, side] = make_worker_channels<CheckoutCommand, CheckoutEvent>(
      worker_capacity::checkout_commands, worker_capacity::checkout_events, std::move(gui));
  std::thread([side = std::move(side), jobs = std::move(jobs)]() mutable {
    checkout_worker_loop(std::move(side), jobs);
  }).detach();
  return std::move(ends);
}

}  // namespace brovik::checkout
