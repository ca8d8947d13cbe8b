// The window "Реквизиты чека": a recorded checkout whose receipt the register made without
// telling its fiscal sign and shift number. The checkout worker's answer opens it, what the
// cashier types is checked before it goes with Pay, and every other answer closes it.
#include <gtest/gtest.h>

#include <array>

#include "app/headless_ui.hpp"
#include "app/payment/pending_checkout.hpp"
#include "app/payment/texts.hpp"
#include "app/screen_fixture.hpp"
#include "app/window/retail_window.hpp"
#include "base/texts.hpp"
#include "model/texts.hpp"
#include "store/checkout/checkouts.hpp"

namespace brovik::app {
namespace {

using brovik::testing::valid_intent;

constexpr std::string_view kRequisitesWindow = "Реквизиты чека";

Result<std::optional<Sale>, SignInError> requisites_wanted(std::uint64_t document) {
  return fail(SignInError::requisites_required(document));
}

// A window whose session found the store's checkout waiting for its receipt (phase
// FiscalPending) and sent Pay to take it up, as a start after a crash does.
class RequisitesWindow : public ::testing::Test, public SignedInWindow {
 protected:
  void SetUp() override {
    sign_in();
    record_pending_checkout(*app().local_store, kStore, intent_);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(enter_store(app(), kStore));
    ASSERT_EQ(pays().size(), 1u) << "the recorded checkout is taken up at the session's start";
    ui_.draw_with(app(), [this] { draw_frame(app(), false); });
    answer(requisites_wanted(42));
  }

  // The Pay commands sent since the last look, with the requisites each carried.
  std::vector<std::optional<checkout::PrintedRequisites>> pays() {
    std::vector<std::optional<checkout::PrintedRequisites>> out;
    while (auto command = peers().checkout.commands().try_receive().value) {
      const auto* pay = std::get_if<checkout::PayCommand>(&*command);
      EXPECT_NE(pay, nullptr) << "another command than Pay";
      if (pay != nullptr) out.push_back(pay->requisites);
    }
    return out;
  }
  void answer(Result<std::optional<Sale>, SignInError> result) {
    ASSERT_TRUE(peers().checkout.answer({std::move(result), app().session_generation, false}));
    poll_worker_events(app());  // as a frame takes the events in before it draws
    // A window appears fitted to its contents and centred from its second frame on.
    ui_.frame();
    ui_.frame();
  }
  void submit() { ui_.click(ui_.item(kRequisitesWindow, text::requisites_submit)); }
  void type(const char* field, const char* typed) {
    ui_.click(ui_.item(kRequisitesWindow, field));
    ui_.type(typed);
    ui_.frame();
  }
  const std::optional<RequisitesForm>& form() { return payment_of(app()).requisites; }

  const Intent intent_ = valid_intent();
  HeadlessUi ui_;
};

TEST_F(RequisitesWindow, TheAnswerOfTheRestartedSessionOpensTheFormForTheNamedReceipt) {
  ASSERT_NE(ui_.window(kRequisitesWindow), nullptr);
  ASSERT_TRUE(form());
  EXPECT_EQ(form()->document_number, 42u);
  EXPECT_EQ(payment_of(app()).status, text::receipt_requisites_required);
  EXPECT_TRUE(payment_of(app()).active_checkout) << "the checkout stays in its phase";
  // Nothing typed: the button takes no click.
  submit();
  EXPECT_TRUE(pays().empty());
}

TEST_F(RequisitesWindow, WhatIsTypedIsCheckedBeforeItGoesWithPay) {
  struct Case {
    const char* name;
    const char* sign;
    const char* shift;
    std::optional<checkout::PrintedRequisites> sent;  // none: nothing is sent
  };
  const Case cases[] = {
      {"as printed", "3522418899", "7", checkout::PrintedRequisites{"3522418899", 7}},
      {"white space around both", " 3522418899 ", " 7 ", checkout::PrintedRequisites{"3522418899", 7}},
      {"the largest shift number", "1", "4294967295", checkout::PrintedRequisites{"1", 4'294'967'295}},
      {"a letter in the sign", "35224188O9", "7", std::nullopt},
      {"a space inside the sign", "3522 418899", "7", std::nullopt},
      {"shift 0", "3522418899", "0", std::nullopt},
      {"shift past 32 bits", "3522418899", "4294967296", std::nullopt},
      {"a shift that is not a number", "3522418899", "7a", std::nullopt},
      {"no shift", "3522418899", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    payment_of(app()).requisites = RequisitesForm{42, c.sign, c.shift, c.sign, c.shift, false};
    ui_.frame();
    submit();
    const auto sent = pays();
    if (c.sent) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], c.sent);
      EXPECT_TRUE(payment_of(app()).checkout_busy);
      EXPECT_EQ(payment_of(app()).status, text::completing_from_requisites);
      EXPECT_TRUE(form()->sent);
      answer(requisites_wanted(42));  // frees the worker for the next case
    } else {
      EXPECT_TRUE(sent.empty());
      EXPECT_FALSE(payment_of(app()).checkout_busy);
      if (c.shift[0] != '\0') {
        EXPECT_EQ(payment_of(app()).status, text::requisites_invalid);
      }
    }
  }
}

TEST_F(RequisitesWindow, TypedFieldsTakeAtMostWhatAReceiptCarries) {
  type("##fiscal_sign", "123456789012345678901234567890123");        // 33 digits
  type("##fiscal_sign_again", "123456789012345678901234567890123");  // 33 digits
  type("##shift_number", "12345678901");                              // 11 digits
  type("##shift_number_again", "12345678901");                        // 11 digits
  EXPECT_EQ(form()->fiscal_sign, "12345678901234567890123456789012");
  EXPECT_EQ(form()->fiscal_sign_again, "12345678901234567890123456789012");
  EXPECT_EQ(form()->shift_number, "1234567890");
  EXPECT_EQ(form()->shift_number_again, "1234567890");
}

TEST_F(RequisitesWindow, TheFormFollowsTheAnswers) {
  Sale sold;
  sold.number = "РН-ФН9999078900000001-ФД42";
  struct Case {
    const char* name;
    Result<std::optional<Sale>, SignInError> answer;
    bool open;        // the form stays
    bool typed_kept;  // with what was typed
    std::string status;
  };
  const Case cases[] = {
      {"the same receipt after the typed values: refused", requisites_wanted(42), true, true,
       std::string(text::requisites_refused)},
      {"another receipt", requisites_wanted(43), true, false, std::string(text::receipt_requisites_required)},
      {"an unknown result", fail(SignInError::message(text::register_result_unknown)), false, false,
       std::string(text::register_result_unknown)},
      {"the sale", std::optional<Sale>(sold), false, false,
       "Чек РН-ФН9999078900000001-ФД42 напечатан. Продажа автоматически передаётся в Brovik."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    payment_of(app()).requisites = RequisitesForm{42, "3522418899", "7", "3522418899", "7", false};
    ui_.frame();
    submit();
    ASSERT_EQ(pays().size(), 1u);
    answer(c.answer);
    EXPECT_EQ(form().has_value(), c.open);
    EXPECT_EQ(ui_.window(kRequisitesWindow) != nullptr && ui_.window(kRequisitesWindow)->Active, c.open);
    if (form()) {
      EXPECT_EQ(form()->fiscal_sign, c.typed_kept ? "3522418899" : "");
      EXPECT_FALSE(form()->sent);
    }
    EXPECT_EQ(payment_of(app()).status, c.status);
  }

  // The Pay without typed values ("Проверить результат и продолжить") keeps the form as it is.
  payment_of(app()).requisites = RequisitesForm{42, "3522418899", "", "35224188", "", false};
  ASSERT_TRUE(start_payment_preparation(app(), false));
  ASSERT_EQ(pays(), (std::vector<std::optional<checkout::PrintedRequisites>>{std::nullopt}));
  answer(requisites_wanted(42));
  EXPECT_EQ(form(), (RequisitesForm{42, "3522418899", "", "35224188", "", false}));
  EXPECT_EQ(payment_of(app()).status, text::receipt_requisites_required);
}

// Nothing checks the typed values afterwards, so each is typed twice and a slip must come twice
// alike to be sent: a difference is said in the window's line and nothing goes.
TEST_F(RequisitesWindow, EachValueGoesOnlyWhenTypedTwiceAlike) {
  struct Case {
    const char* name;
    const char* sign;
    const char* sign_again;
    const char* shift;
    const char* shift_again;
    std::optional<checkout::PrintedRequisites> sent;  // none: nothing is sent
    std::string_view line;                            // the line under the fields when nothing is sent
  };
  const Case cases[] = {
      {"equal", "539597066", "539597066", "1", "1", checkout::PrintedRequisites{"539597066", 1}, {}},
      {"equal but for white space around", "539597066", " 539597066 ", "1", "1 ",
       checkout::PrintedRequisites{"539597066", 1}, {}},
      {"the same shift with a leading zero", "539597066", "539597066", "7", "07",
       checkout::PrintedRequisites{"539597066", 7}, {}},
      {"the sign one digit off", "539597066", "539597067", "1", "1", std::nullopt, text::requisites_sign_mismatch},
      {"the sign one digit off in the first field", "539597067", "539597066", "1", "1", std::nullopt,
       text::requisites_sign_mismatch},
      {"the shift one digit off", "539597066", "539597066", "9", "8", std::nullopt, text::requisites_shift_mismatch},
      {"both off", "539597066", "539597067", "9", "8", std::nullopt, text::requisites_sign_mismatch},
      {"a space inside the second sign", "539597066", "5395 97066", "1", "1", std::nullopt, text::requisites_invalid},
      {"a space inside the second shift", "539597066", "539597066", "12", "1 2", std::nullopt,
       text::requisites_invalid},
      {"the second sign empty", "539597066", "", "1", "1", std::nullopt, {}},
      {"the second shift empty", "539597066", "539597066", "1", "", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    payment_of(app()).status.clear();
    payment_of(app()).requisites = RequisitesForm{42, c.sign, c.shift, c.sign_again, c.shift_again, false};
    ui_.frame();
    submit();
    const auto sent = pays();
    if (c.sent) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], c.sent);
      answer(requisites_wanted(42));  // frees the worker for the next case
      continue;
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(payment_of(app()).checkout_busy);
    EXPECT_FALSE(form()->sent);
    EXPECT_EQ(payment_of(app()).status, c.line) << "an empty field keeps the button off: the click says nothing";
  }
}

// The fields and the button stay under the cashier's hand whatever line comes or goes below them
// (a refusal of what was typed, the spinner and the sentence while the values are on their way);
// and the opening sentence above them takes as many lines whatever receipt it names.
TEST_F(RequisitesWindow, TheFieldsAndTheButtonKeepTheirPlaceWhenALineComesOrGoes) {
  const auto places = [this] {
    ui_.frame();
    return std::array{ui_.item(kRequisitesWindow, "##fiscal_sign").Min.y,
                      ui_.item(kRequisitesWindow, "##shift_number_again").Min.y,
                      ui_.item(kRequisitesWindow, text::requisites_submit).Min.y};
  };
  payment_of(app()).requisites = RequisitesForm{42, "539597066", "7", "539597067", "7", false};
  const auto without_line = places();

  submit();  // a mismatch: its line comes
  ASSERT_EQ(payment_of(app()).status, text::requisites_sign_mismatch);
  const auto with_refusal = places();

  payment_of(app()).requisites->fiscal_sign_again = "539597066";
  submit();  // sent: the spinner and the sentence of the values on their way
  ASSERT_EQ(pays().size(), 1u);
  const auto while_sent = places();

  payment_of(app()).status = text::receipt_requisites_required;  // the sentence that opened the form shows nothing
  const auto line_gone = places();

  // Another receipt's number, as long as a number a fiscal storage gives can be, and the largest
  // total a sale takes.
  payment_of(app()).requisites->document_number = 4'294'967'295;
  payment_of(app()).active_checkout->intent.total_minor = 99'999'999'999;
  const auto longest_number = places();

  for (std::size_t i = 0; i < without_line.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(with_refusal[i], without_line[i], 1.0f);
    EXPECT_NEAR(while_sent[i], without_line[i], 1.0f);
    EXPECT_NEAR(line_gone[i], without_line[i], 1.0f);
    EXPECT_NEAR(longest_number[i], without_line[i], 1.0f);
  }
}

}  // namespace
}  // namespace brovik::app
