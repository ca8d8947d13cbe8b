// The sale's line of the cart panel: while the register's service may still carry out an
// operation left without an answer, the first unknown result and a check say from what local time
// the register can be read, and the line says so until then; and the line is the store's own, so
// a store entered shows nothing of another store's sale.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <variant>

#include "app/payment/pending_checkout.hpp"
#include "app/payment/texts.hpp"
#include "app/screen_fixture.hpp"
#include "base/texts.hpp"
#include "store/checkout/checkouts.hpp"
#include "support/temp_folder.hpp"

namespace brovik::app {
namespace {

using brovik::testing::valid_intent;

// A window that has just taken the cash for `intent` (305.00 taken as 500): the checkout recorded
// by the cash window's confirmation, whose first Pay the worker answers with `result`.
void first_pay_answered(SignedInWindow& window, const Intent& intent, Result<std::optional<Sale>, SignInError> result) {
  window.sign_in();
  RetailApp& app = window.app();
  ready_to_confirm_cash(app, kStore, intent, "500");
  if (::testing::Test::HasFatalFailure()) return;
  confirm_cash_payment(app);
  auto pay = window.peers().checkout.commands().try_receive().value;
  ASSERT_TRUE(pay && std::holds_alternative<checkout::PayCommand>(*pay)) << payment_of(app).status;
  ASSERT_TRUE(window.peers().checkout.answer({std::move(result), app.session_generation, false}));
  poll_worker_events(app);
}

// A window whose store holds a checkout waiting for its receipt, taken up as a session start
// does, whose first Pay found the result unknown.
class SaleLine : public ::testing::Test, public SignedInWindow {
 protected:
  void SetUp() override {
    sign_in();
    record_pending_checkout(*app().local_store, kStore, intent_);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(enter_store(app(), kStore));
    ASSERT_TRUE(taken_by_worker());
    answer(fail(SignInError::message(text::register_result_unknown)));
  }

  bool taken_by_worker() { return peers().checkout.commands().try_receive().value.has_value(); }
  void answer(Result<std::optional<Sale>, SignInError> result) {
    ASSERT_TRUE(peers().checkout.answer({std::move(result), app().session_generation, false}));
    poll_worker_events(app());
  }
  // "Проверить результат и продолжить", and the worker's answer to it.
  void check_again(Result<std::optional<Sale>, SignInError> result) {
    ASSERT_TRUE(start_payment_preparation(app(), false));
    ASSERT_TRUE(taken_by_worker());
    answer(std::move(result));
  }

  const Intent intent_ = valid_intent();
  // Moscow's time, three hours ahead of UTC all year: kNow reads 11:00:00 there.
  brovik::testing::ScopedEnv zone_{"TZ", "MSK-3"};
};

TEST_F(SaleLine, ACheckDuringTheSettleTimeNamesTheLocalTimeFromWhichTheRegisterCanBeRead) {
  struct Case {
    const char* name;
    std::uint64_t readable_from;
    const char* line;
    std::uint64_t until;  // the minute named
  };
  const Case cases[] = {
      {"a whole minute", kNow + 120, "Касса ещё может выполнить эту операцию. Результат можно проверить после 11:02.",
       kNow + 120},
      {"a second into a minute: the next one", kNow + 121,
       "Касса ещё может выполнить эту операцию. Результат можно проверить после 11:03.", kNow + 180},
      {"the last second of a minute", kNow + 179,
       "Касса ещё может выполнить эту операцию. Результат можно проверить после 11:03.", kNow + 180},
      {"across midnight", kNow + 13 * 3600 + 1,
       "Касса ещё может выполнить эту операцию. Результат можно проверить после 00:01.", kNow + 13 * 3600 + 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unix_now_ = kNow;
    check_again(fail(SignInError::register_settling(c.readable_from)));
    EXPECT_EQ(payment_of(app()).status, c.line);
    EXPECT_EQ(sale_line(app()), c.line);
    EXPECT_EQ(sale_line_changes_in(app()), std::chrono::milliseconds(std::chrono::seconds(c.until - kNow)));
    unix_now_ = c.until - 1;
    EXPECT_EQ(sale_line(app()), c.line) << "until the minute named";
    unix_now_ = c.until;
    EXPECT_EQ(sale_line(app()), text::register_result_unknown) << "from the minute named";
    EXPECT_FALSE(sale_line_changes_in(app()));
  }
}

// The first unknown result, straight after the cash was taken and the purchase got no answer,
// names its time as a check does and keeps it until that minute. Whichever answer it is, a moment
// the window's clock has reached, zero among them, is readable now: the unknown result, with no
// minute to wait for.
TEST_F(SaleLine, TheFirstUnknownResultNamesItsTimeAndAMomentReachedNamesNone) {
  struct Case {
    const char* name;
    bool first;  // the Pay the cash window's confirmation sends; otherwise a check's
    std::uint64_t readable_from;
    std::string line;
    std::optional<std::uint64_t> until;  // the minute named
  };
  const std::string unknown(text::register_result_unknown);
  const Case cases[] = {
      {"the first unknown result", true, kNow + 601,
       "Касса ещё может выполнить эту операцию. Результат можно проверить после 11:11.", kNow + 660},
      {"the first, its moment this very second", true, kNow, unknown, std::nullopt},
      {"the first, a zero moment", true, 0, unknown, std::nullopt},
      {"a check, its moment the next second", false, kNow + 1,
       "Касса ещё может выполнить эту операцию. Результат можно проверить после 11:01.", kNow + 60},
      {"a check, its moment a second past", false, kNow - 1, unknown, std::nullopt},
      {"a check, a zero moment", false, 0, unknown, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<SignedInWindow> fresh;
    if (c.first) fresh.emplace();
    SignedInWindow& window = c.first ? *fresh : *this;
    window.unix_now_ = kNow;
    if (c.first) {
      first_pay_answered(*fresh, intent_, fail(SignInError::register_settling(c.readable_from)));
    } else {
      check_again(fail(SignInError::register_settling(c.readable_from)));
    }
    if (HasFatalFailure()) return;
    const RetailApp& app = window.app();
    EXPECT_EQ(payment_of(app).status, c.line);
    EXPECT_EQ(sale_line(app), c.line);
    if (!c.until) {
      EXPECT_FALSE(sale_line_changes_in(app)) << "no minute to redraw at";
      continue;
    }
    EXPECT_EQ(sale_line_changes_in(app), std::chrono::milliseconds(std::chrono::seconds(*c.until - kNow)));
    window.unix_now_ = *c.until - 1;
    EXPECT_EQ(sale_line(app), c.line) << "until the minute named";
    window.unix_now_ = *c.until;
    EXPECT_EQ(sale_line(app), unknown) << "from the minute named";
  }
}

TEST_F(SaleLine, AnyOtherAnswerEndsTheWaitItsLineNamed) {
  check_again(fail(SignInError::register_settling(kNow + 600)));
  ASSERT_TRUE(sale_line_changes_in(app()));
  check_again(fail(SignInError::message(text::register_result_unknown)));
  EXPECT_EQ(sale_line(app()), text::register_result_unknown);
  EXPECT_FALSE(sale_line_changes_in(app()));
  unix_now_ = kNow + 3600;
  EXPECT_EQ(sale_line(app()), text::register_result_unknown);
}

// The session's clock or the zone cannot name the moment: the line is the unknown result.
TEST_F(SaleLine, AMomentThatCannotBeSaidLeavesTheUnknownResult) {
  check_again(fail(SignInError::register_settling(std::numeric_limits<std::uint64_t>::max())));
  EXPECT_EQ(sale_line(app()), text::register_result_unknown);
  EXPECT_FALSE(sale_line_changes_in(app()));
}

TEST_F(SaleLine, AStoreEnteredAfterASaleShowsNoLineOfTheStoreLeft) {
  ASSERT_TRUE(set_checkout_phase(*app().local_store, intent_.operation_id, CheckoutPhase::FiscalPending,
                                 CheckoutPhase::Complete));
  Sale sold;
  sold.number = "РН-ФН9999078900000001-ФД142";
  check_again(std::optional<Sale>(sold));
  ASSERT_EQ(sale_line(app()), "Чек РН-ФН9999078900000001-ФД142 напечатан. Продажа автоматически передаётся в Brovik.");

  ASSERT_TRUE(enter_store(app(), kOtherStore));
  EXPECT_EQ(sale_line(app()), "");
  EXPECT_FALSE(taken_by_worker());

  // Nor does the wait of the store left follow into another.
  ASSERT_TRUE(enter_store(app(), kStore));
  payment_of(app()).status = "Касса ещё может выполнить эту операцию. Результат можно проверить после 11:02.";
  payment_of(app()).settling_until = kNow + 120;
  ASSERT_TRUE(enter_store(app(), kOtherStore));
  EXPECT_EQ(sale_line(app()), "");
  EXPECT_FALSE(sale_line_changes_in(app()));
}

}  // namespace
}  // namespace brovik::app
