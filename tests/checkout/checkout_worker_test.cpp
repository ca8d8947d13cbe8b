// The checkout worker's answers against the real store and the shipped executable's receipt
// child on both stand-in registers: which jobs a Pay runs from each stored phase, what a
// Cancel may end, what a Preflight checks, and the register password zeroed after every
// command, whatever its end.
#include <gtest/gtest.h>

#include <functional>

#include "checkout/checkout_fixture.hpp"
#include "checkout/texts.hpp"
#include "base/texts.hpp"
#include "checkout/sale_from_receipt.hpp"
#include "fiscal/texts.hpp"
#include "model/texts.hpp"
#include "platform/test_seams.hpp"
#include "store/sales/outbox.hpp"
#include "store/sales/record_sale.hpp"

namespace brovik::checkout {
namespace {

using testing::CheckoutFixture;
using testing::Driver;
using P = CheckoutPhase;
using brovik::testing::scope_admitting;

// How an answer reads in a table: "sale", "nothing" or the cashier's text.
std::string outcome(const CheckoutEvent& event) {
  if (!event.result) return std::string(event.result.error().display());
  return *event.result ? "sale" : "nothing";
}

const std::string kCannotContinue(text::sale_check_failed);
const std::string kSessionInvalid(text::session_invalid);

class CheckoutWorker : public ::testing::TestWithParam<Driver> {
 protected:
  CheckoutFixture f{GetParam()};

  // Answers the command as the worker's loop does and shows that its password is gone.
  CheckoutEvent answer(CheckoutCommand command) {
    const CheckoutEvent event = answer_checkout_command(command, f.noted_jobs());
    std::visit(
        [](const auto& c) {
          if constexpr (requires { c.password; }) {
            EXPECT_TRUE(c.password.zeroed()) << "the password's buffer is not zero";
          }
        },
        command);
    return event;
  }
  PayCommand pay(api::SaleScope scope, std::optional<PrintedRequisites> typed = std::nullopt) {
    return {std::move(scope), Secret(std::string_view("1234")), 41, std::move(typed)};
  }
  PayCommand pay() { return pay(scope_admitting(f.intent())); }

  // The receipt of the operation printed by a job of its own, and its sale recorded: the state
  // a crash between recording the sale and Complete leaves.
  Sale record_printed_sale(std::uint64_t warehouse_id) {
    f.move_phase(P::Prepared, P::Paid);
    f.move_phase(P::Paid, P::FiscalPending);
    auto printed = f.run(ReceiptAction::Print);
    EXPECT_TRUE(printed && *printed) << testing::describe(printed);
    auto sale = sale_from_receipt(f.intent(), **printed);
    EXPECT_TRUE(sale) << sale.error().display();
    auto store = f.store();
    EXPECT_TRUE(record_sale(store, *sale));
    if (warehouse_id != sale->warehouse_id) {
      // Only a damaged or foreign file holds such a sale: written past the store's checks.
      brovik::testing::RawDb db(f.store_path());
      db.exec("UPDATE sales SET payload=replace(payload,'\"warehouse_id\":" + std::to_string(sale->warehouse_id) +
              "','\"warehouse_id\":" + std::to_string(warehouse_id) + "')");
    }
    return *sale;
  }
};

TEST_P(CheckoutWorker, PayContinuesFromTheStoredPhase) {
  struct Case {
    std::string name;
    std::function<void()> setup;
    std::vector<std::string> jobs;  // in order, each with the phase it started in
    std::string result;
    std::string phase_after;
    std::size_t documents;  // on the register afterwards
  };
  const Intent in = f.intent();
  const Case cases[] = {
      {"first Pay after the window recorded the checkout",
       [&] { f.begin(); },
       {"Preflight@Prepared", "Print@FiscalPending", "Ack@FiscalPending+sale"},
       "sale", "Complete", 1},
      {"Pay in Paid prints without a second preflight",
       [&] {
         f.begin();
         f.move_phase(P::Prepared, P::Paid);
       },
       {"Print@FiscalPending", "Ack@FiscalPending+sale"},
       "sale", "Complete", 1},
      {"Pay in FiscalPending resumes",
       [&] {
         f.begin();
         f.move_phase(P::Prepared, P::Paid);
         f.move_phase(P::Paid, P::FiscalPending);
       },
       {"Resume@FiscalPending", "Ack@FiscalPending+sale"},
       "sale", "Complete", 1},
      {"Pay after a crash between storing the sale and Complete only acknowledges",
       [&] {
         f.begin();
         record_printed_sale(in.warehouse_id);
       },
       {"Ack@FiscalPending+sale"},
       "sale", "Complete", 1},
      {"a stored sale of another store is not the session's",
       [&] {
         f.begin();
         record_printed_sale(in.warehouse_id + 1);
       },
       {},
       kSessionInvalid, "FiscalPending", 1},
      {"no active checkout", [] {}, {}, kCannotContinue, "none", 0},
      {"a canceled checkout is not active",
       [&] {
         f.begin();
         f.move_phase(P::Prepared, P::Canceled);
       },
       {},
       kCannotContinue, "Canceled", 0},
      {"a card checkout written past the store's checks runs no job",
       [&] {
         f.begin();
         brovik::testing::RawDb db(f.store_path());
         db.exec("UPDATE checkouts SET payload=replace(payload,'\"tender\":\"Cash\"','\"tender\":\"Card\"')");
       },
       {},
       std::string(text::card_payment_unavailable), "Prepared", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.reset();
    c.setup();
    f.jobs().clear();
    const CheckoutEvent event = answer(pay());
    EXPECT_EQ(f.jobs(), c.jobs);
    EXPECT_EQ(outcome(event), c.result);
    EXPECT_EQ(f.phase(), c.phase_after);
    EXPECT_EQ(f.documents(), c.documents);
    EXPECT_EQ(event.generation, 41u);
    EXPECT_FALSE(event.preflight);
    if (c.result == "sale") {
      EXPECT_EQ((*event.result)->operation_id, in.operation_id);
      EXPECT_EQ(f.sales(), 1);
      EXPECT_EQ(f.row_state(), testing::Row::None) << "the journal's row was not cleared";
      auto store = f.store();
      EXPECT_EQ(count_outbox(store).value(), 1);
      EXPECT_TRUE(load_draft(store, static_cast<std::int64_t>(in.warehouse_id)).value().lines.empty());
    }
  }
}

// Only a checkout still Prepared may be canceled; nothing is sent to the register.
TEST_P(CheckoutWorker, CancelEndsOnlyAPreparedCheckout) {
  struct Case {
    std::string name;
    std::vector<std::pair<P, P>> moves;  // after the checkout was begun
    std::string result;
    std::string phase_after;
  };
  const Case cases[] = {
      {"Prepared", {}, "nothing", "Canceled"},
      {"Paid", {{P::Prepared, P::Paid}}, kCannotContinue, "Paid"},
      {"FiscalPending", {{P::Prepared, P::Paid}, {P::Paid, P::FiscalPending}}, kCannotContinue, "FiscalPending"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.reset();
    f.begin();
    for (const auto& [from, to] : c.moves) f.move_phase(from, to);
    f.jobs().clear();
    const CheckoutEvent event = answer(CancelCommand{scope_admitting(f.intent()), 9});
    EXPECT_EQ(outcome(event), c.result);
    EXPECT_EQ(f.phase(), c.phase_after);
    EXPECT_TRUE(f.jobs().empty());
    EXPECT_EQ(event.generation, 9u);
  }
  f.reset();
  EXPECT_EQ(outcome(answer(CancelCommand{scope_admitting(f.intent()), 9})), kCannotContinue) << "no active checkout";
}

// The whole sale test while the cashier can still cancel; from Paid on the money is taken and
// only the account, the user and the time are asked for, so a store or role the server took
// away meanwhile does not strand the sale.
TEST_P(CheckoutWorker, ScopeIsTestedInFullOnlyWhilePrepared) {
  struct Case {
    std::string name;
    std::function<void(api::SaleScope&)> change;
    bool paid;  // the checkout had left Prepared
    std::string result;
  };
  const auto without_store = [](api::SaleScope& s) { s.warehouses.clear(); };
  const auto without_role = [](api::SaleScope& s) { s.cashier_role = false; };
  const auto expired = [](api::SaleScope& s) { s.expires_at = 1'000'000; };
  const auto other_user = [](api::SaleScope& s) { s.user_id += 1; };
  const Case cases[] = {
      {"Prepared, store gone", without_store, false, kSessionInvalid},
      {"Prepared, role gone", without_role, false, kSessionInvalid},
      {"Prepared, expired", expired, false, kSessionInvalid},
      {"Paid, store gone", without_store, true, "sale"},
      {"Paid, role gone", without_role, true, "sale"},
      {"Paid, expired", expired, true, kSessionInvalid},
      // Another user's scope opens that user's store, which has no checkout.
      {"Paid, another user", other_user, true, kCannotContinue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.reset();
    f.begin();
    if (c.paid) f.move_phase(P::Prepared, P::Paid);
    api::SaleScope scope = scope_admitting(f.intent());
    c.change(scope);
    f.jobs().clear();
    const CheckoutEvent event = answer(pay(scope));
    EXPECT_EQ(outcome(event), c.result);
    if (c.result != "sale") {
      EXPECT_TRUE(f.jobs().empty());
      EXPECT_EQ(f.phase(), c.paid ? "Paid" : "Prepared");
    }
  }
}

TEST_P(CheckoutWorker, PreflightChecksTheWindowsIntentWithoutPrinting) {
  struct Case {
    std::string name;
    bool admitted;
    bool shift_open;
    std::vector<std::string> jobs;
    std::string result;
  };
  const Case cases[] = {
      {"admitted", true, true, {"Preflight@none"}, "nothing"},
      {"the scope refuses", false, true, {}, kSessionInvalid},
      {"the register refuses", true, false, {"Preflight@none"}, std::string(text::open_shift_before_payment)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.reset();
    if (!c.shift_open) f.stand_in().set_state(R"({"shift":{"open":false}})");
    f.jobs().clear();
    api::SaleScope scope = scope_admitting(f.intent());
    if (!c.admitted) scope.organizations.clear();
    const CheckoutEvent event =
        answer(PreflightCommand{std::move(scope), Secret(std::string_view("1234")), f.intent(), 5});
    EXPECT_EQ(f.jobs(), c.jobs);
    EXPECT_EQ(outcome(event), c.result);
    EXPECT_TRUE(event.preflight);
    EXPECT_EQ(event.generation, 5u);
    EXPECT_EQ(f.documents(), 0u);
    EXPECT_EQ(f.phase(), "none");
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, CheckoutWorker, ::testing::Values(Driver::Atol, Driver::Viki), testing::driver_name);

// A VikiDriver receipt the register made without telling its requisites: the Pay's answer names
// it, and the Pay with the requisites typed from it stores the sale and clears the row. Typed
// requisites go with the receipt job of a checkout whose receipt is pending only: one that has
// asked for no receipt has no paper, and they must not start a print.
TEST(CheckoutWorkerRequisites, TypedRequisitesCompleteOnlyAPendingReceipt) {
  CheckoutFixture f(Driver::Viki);
  const auto answer = [&](std::optional<PrintedRequisites> typed) {
    CheckoutCommand command = PayCommand{scope_admitting(f.intent()), Secret(std::string_view("1234")), 7,
                                         std::move(typed)};
    return answer_checkout_command(command, f.noted_jobs());
  };
  const auto wanted = [](const CheckoutEvent& event) -> std::optional<std::uint64_t> {
    if (event.result) return std::nullopt;
    const auto* kind = std::get_if<SignInError::RequisitesRequired>(&event.result.error().kind());
    return kind != nullptr ? std::optional<std::uint64_t>(kind->document_number) : std::nullopt;
  };
  const PrintedRequisites some{"1234567890", 1};
  for (const auto& [phase, moves] : {std::pair{"Prepared", std::vector<std::pair<P, P>>{}},
                                     std::pair{"Paid", std::vector<std::pair<P, P>>{{P::Prepared, P::Paid}}}}) {
    SCOPED_TRACE(phase);
    f.reset();
    f.begin();
    for (const auto& [from, to] : moves) f.move_phase(from, to);
    f.jobs().clear();
    EXPECT_EQ(outcome(answer(some)), kCannotContinue);
    EXPECT_TRUE(f.jobs().empty());
    EXPECT_EQ(f.phase(), phase);
    EXPECT_EQ(f.documents(), 0u);
  }

  // The receipt made and its answer lost with the child that sent it.
  f.reset();
  f.begin();
  f.move_phase(P::Prepared, P::Paid);
  f.move_phase(P::Paid, P::FiscalPending);
  {
    brovik::testing::ScopedEnv fault("BROVIK_FAULT_POINT",
                                     std::string(platform::fault_name::sale_document_command) + ":1");
    EXPECT_FALSE(f.run(ReceiptAction::Print));
  }
  f.jobs().clear();
  EXPECT_EQ(wanted(answer(std::nullopt)), 1u);
  EXPECT_EQ(wanted(answer(std::nullopt)), 1u) << "the answer is kept, the register not read again";
  EXPECT_EQ(f.jobs(), (std::vector<std::string>{"Resume@FiscalPending", "Resume@FiscalPending"}));
  EXPECT_EQ(f.phase(), "FiscalPending");

  const auto paper = f.stand_in().read_state();
  const PrintedRequisites typed{paper.last_fiscal_sign(), paper.last_shift()};
  f.jobs().clear();
  const CheckoutEvent done = answer(typed);
  ASSERT_TRUE(done.result) << done.result.error().display();
  ASSERT_TRUE(*done.result);
  const Sale& sale = **done.result;
  EXPECT_EQ(f.jobs(), (std::vector<std::string>{"Resume+typed@FiscalPending", "Ack@FiscalPending+sale"}));
  EXPECT_EQ(sale.number, "РН-ФН9999078900000001-ФД1");
  EXPECT_EQ(sale.fiscal, (FiscalEvidence{f.intent().config.serial, "9999078900000001", 1, typed.fiscal_sign,
                                         typed.shift_number}));
  EXPECT_EQ(f.phase(), "Complete");
  EXPECT_EQ(f.sales(), 1);
  EXPECT_EQ(f.row_state(), testing::Row::None);
  EXPECT_EQ(f.documents(), 1u);
  auto store = f.store();
  EXPECT_EQ(count_outbox(store).value(), 1);
}

}  // namespace
}  // namespace brovik::checkout
