// The cash payment and cancel windows: what the cashier may confirm and when, the change, and
// what a confirmation records in the store and sends to the checkout worker.
#include <gtest/gtest.h>

#include "app/headless_ui.hpp"
#include "app/payment/pending_checkout.hpp"
#include "app/payment/texts.hpp"
#include "app/screen_fixture.hpp"
#include "app/window/retail_window.hpp"
#include "base/texts.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"
#include "store/texts.hpp"

namespace brovik::app {
namespace {

using brovik::testing::sellable_product;
using brovik::testing::valid_intent;

// These window titles are how HeadlessUi finds the windows and their items.
constexpr std::string_view kCashWindow = "Оплата наличными";
constexpr std::string_view kCancelWindow = "Отмена подготовки оплаты";

// One line of 1500.00: the total of the edge cases the cashier meets most, a round sum.
Intent intent_of_1500() {
  // Sums are in minor units, so 150000 is 1500.00. The received sum equals the total.
  Intent intent = valid_intent();
  intent.draft.lines = {{sellable_product(10, "Пальто", 150000), 1}};
  intent.total_minor = 150000;
  intent.received_minor = 150000;
  return intent;
}

// A window with an intent prepared from the stored draft and its register check sent, as the
// sale preparation leaves it.
class PaymentWindows : public ::testing::Test, public SignedInWindow {
 protected:
  void SetUp() override {
    sign_in();
    // The stored draft must match the intent. Otherwise confirm_cash_payment answers cart_changed,
    // as a CashRules case shows.
    ASSERT_TRUE(save_draft(*app().local_store, kStore, intent_.draft.lines, intent_.draft.customer));
    cart_of(app()).lines = intent_.draft.lines;
    register_of(app()).operator_password = secret("1234");
    payment_of(app()).prepared_intent = intent_;
    // Starting the payment sends one register check and marks the checkout busy. The asserts pin
    // that exactly one command left.
    start_cash_payment(app());
    ASSERT_TRUE(payment_of(app()).checkout_busy);
    ASSERT_EQ(sent_to_checkout().size(), 1u);
    ui_.draw_with(app(), [this] { draw_frame(app(), false); });
    // A window appears fitted to its contents and centred from its second frame on.
    ui_.frame();
    ui_.frame();
  }

  std::vector<checkout::CheckoutCommand> sent_to_checkout() {
    std::vector<checkout::CheckoutCommand> out;
    while (auto command = peers().checkout.commands().try_receive().value) out.push_back(std::move(*command));
    return out;
  }
  void answer_check(Result<std::optional<Sale>, SignInError> result) {
    // The answer carries the current session_generation, so the app takes it in.
    ASSERT_TRUE(peers().checkout.answer({std::move(result), app().session_generation, true}));
    poll_worker_events(app());  // as a frame takes the events in before it draws
    ui_.frame();
  }
  void type_received(const char* typed) {
    // The click gives the field keyboard focus, so the typed characters go into received_input.
    ui_.click(ui_.item(kCashWindow, "##received"));
    ui_.type(typed);
  }
  void click(std::string_view window, std::string_view label) { ui_.click(ui_.item(window, label)); }
  // An item counts as drawn only when its rect has a positive area.
  bool drawn(std::string_view window, std::string_view label) { return ui_.item(window, label).GetArea() > 0.0f; }
  // An empty optional means the store holds no active checkout.
  std::optional<ActiveCheckout> stored_checkout() { return active_checkout(*app().local_store).value(); }

  Intent intent_ = intent_of_1500();
  HeadlessUi ui_;
};

TEST_F(PaymentWindows, ConfirmWaitsForThePassedCheckAndEnoughCash) {
  struct Step {
    const char* name;
    std::optional<bool> check_passes;  // the register check's answer before the click, if any
    const char* typed;                 // appended to the field
    bool recorded;
  };
  // The steps share one window, and each leaves its state for the next. In the first, no answer
  // has come yet, so 1500 is refused though it is enough. In the second, the check fails. In the
  // third, a retry passes but 1499,99 is one kopeck short. In the fourth, the passed check still
  // holds and 1500,00 is recorded.
  const Step steps[] = {
      {"enough cash while the register is being checked", std::nullopt, "1500", false},
      {"the check failed", false, "", false},
      {"the check passed, one kopeck short", true, "1499,99", false},
      {"the exact sum, with a comma", std::nullopt, "1500,00", true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.check_passes) {
      if (!*step.check_passes) {
        answer_check(fail(SignInError::message("Смена закрыта.")));
      } else {
        click(kCashWindow, text::retry_register_check);
        // The retry sends exactly one new check, drained here so that only the Pay remains at the
        // end.
        ASSERT_EQ(sent_to_checkout().size(), 1u);
        answer_check(std::optional<Sale>());
      }
    }
    // The field is not being edited here (the last click was elsewhere), so it takes a new text.
    payment_of(app()).received_input.clear();
    type_received(step.typed);
    click(kCashWindow, text::confirm_cash_received);
    EXPECT_EQ(stored_checkout().has_value(), step.recorded);
  }
  const auto recorded = stored_checkout();
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->phase, CheckoutPhase::Prepared);
  EXPECT_EQ(recorded->intent.received_minor, 150000);
  // Only the Pay is left, since the earlier commands were drained in SetUp and at the retry.
  const auto sent = sent_to_checkout();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<checkout::PayCommand>(sent[0]));
  // The window has closed on the recorded intent; the cart panel follows the checkout.
  EXPECT_FALSE(payment_of(app()).prepared_intent);
  EXPECT_EQ(payment_of(app()).active_checkout->intent.received_minor, 150000);
  ui_.frame();
  // The window is gone from the frame after the confirmation.
  EXPECT_EQ(ui_.window(kCashWindow), nullptr);
}

TEST_F(PaymentWindows, TheWindowKeepsItsPlaceAndSizeWhileTheCashierTypesAndTheRegisterAnswers) {
  const ImGuiWindow* window = ui_.window(kCashWindow);
  ASSERT_NE(window, nullptr);
  const ImVec2 place = window->Pos;
  const ImVec2 size = window->Size;
  // In every frame the confirm button stands whole inside the window, where it stood.
  const ImRect confirm = ui_.item(kCashWindow, text::confirm_cash_received);
  const auto unchanged = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(window->Pos.x, place.x);
    EXPECT_EQ(window->Pos.y, place.y);
    EXPECT_EQ(window->Size.x, size.x);
    EXPECT_EQ(window->Size.y, size.y);
    const ImRect now = ui_.item(kCashWindow, text::confirm_cash_received);
    EXPECT_EQ(now.Min.y, confirm.Min.y);
    EXPECT_LE(now.Max.y, window->Pos.y + window->Size.y);
  };
  unchanged("while the register is checked");
  answer_check(std::optional<Sale>());
  unchanged("once the register is checked");
  ui_.click(ui_.item(kCashWindow, "##received"));
  // Digit by digit: the change line appears with the fourth, in a frame of its own.
  for (const char* digit : {"1", "5", "0", "0", "0"}) {
    ui_.type(digit);
    unchanged(digit);
  }
  // The field keeps the five digits as typed.
  ASSERT_EQ(payment_of(app()).received_input, "15000");
  // A long failure sentence and the retry button appear together, yet the window must keep its
  // size.
  answer_check(fail(SignInError::message(
      "Результат операции на кассе неизвестен. Не повторяйте её: сначала проверьте смену и документы на самой кассе.")));
  ASSERT_TRUE(drawn(kCashWindow, text::retry_register_check));
  unchanged("a long failure and the retry button");
}

TEST_F(PaymentWindows, TheRetryIsOfferedOnlyAfterAFailedCheckWithNothingInFlight) {
  EXPECT_FALSE(drawn(kCashWindow, text::retry_register_check)) << "while the check runs";
  answer_check(fail(SignInError::message("Смена закрыта.")));
  EXPECT_EQ(payment_of(app()).status, "Смена закрыта.");
  ASSERT_TRUE(drawn(kCashWindow, text::retry_register_check));
  click(kCashWindow, text::retry_register_check);
  const auto sent = sent_to_checkout();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<checkout::PreflightCommand>(sent[0]));
  // While the retry runs, the status goes back to the checking sentence.
  EXPECT_EQ(payment_of(app()).status, text::checking_register_before_cash);
  EXPECT_FALSE(drawn(kCashWindow, text::retry_register_check)) << "while the retry runs";
  answer_check(std::optional<Sale>());
  EXPECT_FALSE(drawn(kCashWindow, text::retry_register_check)) << "after a passed check";
}

TEST_F(PaymentWindows, ClosingTheWindowLeavesNoCheckoutAndTheLateCheckOnlyUpdatesItsLine) {
  ASSERT_NE(ui_.window(kCashWindow), nullptr);
  // Closing drops the prepared intent without recording a checkout.
  ui_.click(ui_.close_button(kCashWindow));
  ui_.frame();
  EXPECT_EQ(ui_.window(kCashWindow), nullptr);
  EXPECT_FALSE(payment_of(app()).prepared_intent);
  // A check answer that comes after the close only updates the check's status. Nothing is stored,
  // nothing is sent, and the draft stays as it was.
  answer_check(std::optional<Sale>());
  EXPECT_TRUE(payment_of(app()).preflight_passed);
  EXPECT_EQ(payment_of(app()).status, text::preflight_passed);
  EXPECT_FALSE(payment_of(app()).prepared_intent);
  EXPECT_FALSE(stored_checkout());
  EXPECT_TRUE(sent_to_checkout().empty());
  EXPECT_EQ(load_draft(*app().local_store, kStore).value().lines, intent_.draft.lines);
}

TEST_F(PaymentWindows, TheReceivedFieldTakesSixteenCharacters) {
  // Twenty digits are typed, and only the first sixteen are kept.
  type_received("12345678901234567890");
  EXPECT_EQ(payment_of(app()).received_input, "1234567890123456");
}

TEST_F(PaymentWindows, TheCancelWindowsButtons) {
  struct Case {
    std::string_view button;
    bool cancel_sent;
  };
  for (const Case c : {Case{text::continue_sale, false}, Case{text::confirm_cancel_preparation, true}}) {
    SCOPED_TRACE(c.button);
    // SetUp left checkout_busy set by the register check. Each case clears it and opens the dialog
    // before a frame draws it.
    payment_of(app()).checkout_busy = false;
    payment_of(app()).cancel_dialog_open = true;
    ui_.frame();
    click(kCancelWindow, c.button);
    EXPECT_FALSE(payment_of(app()).cancel_dialog_open);
    const auto sent = sent_to_checkout();
    EXPECT_EQ(sent.size(), c.cancel_sent ? 1u : 0u);
    if (c.cancel_sent) {
      EXPECT_TRUE(std::holds_alternative<checkout::CancelCommand>(sent.at(0)));
      EXPECT_EQ(payment_of(app()).status, text::cancelling_preparation);
      // Sending the cancel also clears the operator password.
      EXPECT_TRUE(register_of(app()).operator_password.view().empty());
    }
  }
}

// The rules without drawing, on the same window state.
class CashRules : public ::testing::Test, public SignedInWindow {
 protected:
  void SetUp() override {
    sign_in();
    payment_of(app()).prepared_intent = intent_of_1500();
  }
};

TEST_F(CashRules, TheCashTypedAndTheChange) {
  struct Case {
    const char* typed;
    std::optional<std::string_view> change;  // the change line, or none: confirm stays off
  };
  // Change is the received sum minus 150000. 1500,5 reads as 1500.50, giving 0.50. The spaces
  // around 2000.05 are dropped, giving 500.05. received_cash itself refuses a sum below the total,
  // such as 1499,99, and refuses trailing text, a sign or an empty field. 1000000000 is taken with
  // change 999998500.00, but one kopeck more is refused.
  const Case cases[] = {
      {"1500", "Сдача: 0.00 руб."},
      {"1499,99", std::nullopt},
      {"1500,5", "Сдача: 0.50 руб."},
      {" 2000.05 ", "Сдача: 500.05 руб."},
      {"", std::nullopt},
      {"1500 руб", std::nullopt},
      {"-1500", std::nullopt},
      {"1000000000", "Сдача: 999998500.00 руб."},
      {"1000000000,01", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    payment_of(app()).received_input = c.typed;
    const auto received = received_cash(payment_of(app()));
    ASSERT_EQ(received.has_value(), c.change.has_value());
    if (!received) continue;
    AmountLine line;
    // amount_line fills line and returns the text for the amount, given in minor units.
    EXPECT_EQ(amount_line(line, text::change_prefix, *received - 150000), *c.change);
  }
  AmountLine line;
  // 123405 minor units reads as 1234.05.
  EXPECT_EQ(amount_line(line, text::amount_due_prefix, 123405), "К оплате: 1234.05 руб.");
}

TEST_F(CashRules, TheConfirmButtonsStates) {
  struct Case {
    const char* name;
    bool busy, passed;
    const char* typed;
    bool confirmable;
  };
  // Only one case is confirmable: not busy, check passed and enough cash typed. A Pay in flight
  // keeps the button off even after a passed check.
  const Case cases[] = {
      {"checking the register", true, false, "1500", false},
      {"check failed", false, false, "1500", false},
      {"checked, nothing typed", false, true, "", false},
      {"checked, enough cash", false, true, "1500", true},
      {"checked, a Pay in flight", true, true, "1500", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    payment_of(app()).checkout_busy = c.busy;
    payment_of(app()).preflight_passed = c.passed;
    payment_of(app()).received_input = c.typed;
    EXPECT_EQ(cash_confirmable(app()), c.confirmable);
  }
}

TEST_F(CashRules, TheConfirmRecordsTheCheckoutOrShowsWhy) {
  struct Case {
    const char* name;
    std::function<void(RetailApp&)> arrange;
    std::string_view status;
    bool recorded;  // in phase Prepared, the window closed
    bool pay_sent;
  };
  const Intent intent = intent_of_1500();
  const Case cases[] = {
      {"recorded and paid", [](RetailApp&) {}, text::paying, true, true},
      {"the cart changed after the check",
       [&](RetailApp& a) {
         // A different draft saved after the check makes the stored cart differ from the intent.
         ASSERT_TRUE(save_draft(*a.local_store, kStore, valid_intent().draft.lines, std::nullopt));
       },
       text::cart_changed, false, false},
      {"another checkout is active",
       [&](RetailApp& a) {
         Intent other = intent;
         // Another operation id records a second checkout, so the confirmation meets an active
         // one.
         other.operation_id = "fedcba9876543210fedcba9876543210";
         ASSERT_TRUE(begin_checkout(*a.local_store, other));
       },
       text::checkout_already_active, false, false},
      {"the checkout channel is full",
       [](RetailApp& a) {
         // With this CancelCommand already in the channel, the Pay is not sent. The checkout is
         // still recorded, the status asks to wait and the password is kept.
         ASSERT_EQ(a.workers->checkout.commands.try_send(checkout::CancelCommand{*a.sale_scope, 0}), TrySend::Sent);
       },
       text::checkout_worker_busy_wait, true, false},
      {"no store connection", [](RetailApp& a) { a.local_store.reset(); }, text::session_invalid, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own signed-in window, so no store or channel state carries over to the
    // next case.
    SignedInWindow window;
    window.sign_in();
    RetailApp& a = window.app();
    // Typing 2000 gives a received sum of 200000, checked below.
    ready_to_confirm_cash(a, kStore, intent, "2000");
    // The ASSERTs inside ready_to_confirm_cash return only from that helper, so a fatal failure is
    // checked here to stop the test.
    if (::testing::Test::HasFatalFailure()) return;
    c.arrange(a);
    confirm_cash_payment(a);
    EXPECT_EQ(payment_of(a).status, c.status);
    EXPECT_EQ(!payment_of(a).prepared_intent.has_value(), c.recorded);
    if (c.recorded) {
      ASSERT_TRUE(payment_of(a).active_checkout);
      EXPECT_EQ(payment_of(a).active_checkout->phase, CheckoutPhase::Prepared);
      EXPECT_EQ(payment_of(a).active_checkout->intent.received_minor, 200000);
      const auto stored = active_checkout(*a.local_store).value();
      ASSERT_TRUE(stored);
      EXPECT_EQ(stored->intent, payment_of(a).active_checkout->intent);
    }
    // The password goes with the one Pay that is sent, and stays when none could be.
    EXPECT_EQ(register_of(a).operator_password.view().empty(), c.pay_sent);
    std::vector<checkout::CheckoutCommand> sent;
    while (auto command = window.peers().checkout.commands().try_receive().value) sent.push_back(std::move(*command));
    // The last command is checked, because in the full-channel case the CancelCommand is there
    // while no Pay is.
    const bool pay = !sent.empty() && std::holds_alternative<checkout::PayCommand>(sent.back());
    EXPECT_EQ(pay, c.pay_sent);
  }
}

}  // namespace
}  // namespace brovik::app
