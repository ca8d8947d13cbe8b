// The sign-in form as the cashier uses it: typed into, submitted with Enter or the button, and
// disabled while the main worker is busy. Frames are drawn headless with injected input.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "app/headless_ui.hpp"
#include "app/screen_fixture.hpp"
#include "app/sign_in/texts.hpp"
#include "app/window/retail_window.hpp"

namespace brovik::app {
namespace {

// Uses the signed-in fixture but never calls sign_in(), so draw_frame shows the sign-in form.
class SignInScreen : public ::testing::Test, public SignedInWindow {
 protected:
  SignInScreen() {
    app().main_commands_out = 0;
    ui_.draw_with(app(), [this] { draw_frame(app(), false); });
    ui_.frame();
  }
  // Items of the form are looked up in the "central" window.
  ImRect field(std::string_view id) { return ui_.item("central", id); }
  void type_into(std::string_view id, const char* utf8) {
    ui_.click(field(id));
    ui_.type(utf8);
  }
  // The one command sent, when it is a password sign-in.
  std::optional<worker::command::SignIn> sent_sign_in() {
    auto sent = sent_to_main();
    if (sent.size() != 1 || !std::holds_alternative<worker::command::SignIn>(sent[0])) return std::nullopt;
    return std::get<worker::command::SignIn>(std::move(sent[0]));
  }

  HeadlessUi ui_;
};

TEST_F(SignInScreen, EnterInThePasswordFieldSubmits) {
  type_into("##login", "kassir@shop");
  type_into("##password", "пароль 1");
  ui_.press_enter();
  const auto sign_in = sent_sign_in();
  ASSERT_TRUE(sign_in);
  EXPECT_EQ(sign_in->login, "kassir@shop");
  EXPECT_EQ(sign_in->password.view(), "пароль 1");
  EXPECT_EQ(sign_in->code.view(), "");
  // Sending the command leaves the main worker marked busy.
  EXPECT_TRUE(main_busy(app()));
  // The fields keep what was typed.
  EXPECT_EQ(sign_in_of(app()).password.view(), "пароль 1");
}

TEST_F(SignInScreen, EnterInTheLoginFieldDoesNotSubmit) {
  type_into("##login", "kassir");
  ui_.press_enter();
  EXPECT_TRUE(sent_to_main().empty());
  EXPECT_EQ(sign_in_of(app()).login, "kassir");
  EXPECT_FALSE(main_busy(app()));
}

// With a code required, Enter in the code field sends the stored login and password together with
// the code.
TEST_F(SignInScreen, EnterInTheCodeFieldSubmitsThePasswordWithItsCode) {
  sign_in_of(app()).login = "kassir";
  sign_in_of(app()).password = secret("pw");
  sign_in_of(app()).code_required = true;
  ui_.frame();
  type_into("##code", "123456");
  ui_.press_enter();
  const auto sign_in = sent_sign_in();
  ASSERT_TRUE(sign_in);
  EXPECT_EQ(sign_in->login, "kassir");
  EXPECT_EQ(sign_in->password.view(), "pw");
  EXPECT_EQ(sign_in->code.view(), "123456");
}

// When a challenge is pending, the login and password fields are not drawn (zero area). Enter
// sends ConfirmYandex with the challenge and the typed code instead of a password sign-in.
TEST_F(SignInScreen, AYandexTwoFactorStepShowsOnlyTheCodeAndConfirmsTheChallenge) {
  sign_in_of(app()).yandex_challenge = secret("challenge-1");
  sign_in_of(app()).code_required = true;
  ui_.frame();
  EXPECT_EQ(field("##login").GetArea(), 0.0f);
  EXPECT_EQ(field("##password").GetArea(), 0.0f);
  type_into("##code", "654321");
  ui_.press_enter();
  auto sent = sent_to_main();
  ASSERT_EQ(sent.size(), 1u);
  const auto* confirm = std::get_if<worker::command::ConfirmYandex>(&sent[0]);
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->challenge.view(), "challenge-1");
  EXPECT_EQ(confirm->totp.view(), "654321");
}

// The form does not check for empty fields before sending; the command goes out with the fields as
// they are.
TEST_F(SignInScreen, TheMainButtonSendsEmptyFieldsAsTheyAre) {
  ui_.click(ui_.item("central", text::sign_in_button));
  const auto sign_in = sent_sign_in();
  ASSERT_TRUE(sign_in);
  EXPECT_EQ(sign_in->login, "");
  EXPECT_TRUE(sign_in->password.empty());
}

TEST_F(SignInScreen, WhileTheWorkerIsBusyTheFormIgnoresClicksAndTyping) {
  // One outstanding command is enough to put the form in its busy state.
  app().main_commands_out = 1;
  ui_.frame();
  const ImRect button = ui_.item("central", text::sign_in_button);
  const ImRect yandex = field("##yandex-sign-in");
  ASSERT_GT(button.GetArea(), 0.0f);
  ASSERT_GT(yandex.GetArea(), 0.0f);
  ui_.click(button);
  ui_.click(yandex);
  type_into("##password", "secret");
  ui_.press_enter();
  EXPECT_TRUE(sent_to_main().empty());
  // The password stays empty, which shows the typing was ignored as well as the clicks.
  EXPECT_TRUE(sign_in_of(app()).password.empty());
}

// Starting a Yandex sign-in zeroes the typed password and code and drops both the pending code
// step and the challenge, but keeps the login.
TEST_F(SignInScreen, TheYandexButtonDropsThePendingStepsAndKeepsTheLogin) {
  sign_in_of(app()).login = "kassir";
  sign_in_of(app()).password = secret("pw");
  sign_in_of(app()).code = secret("12");
  sign_in_of(app()).code_required = true;
  sign_in_of(app()).yandex_challenge = secret("challenge-1");
  ui_.frame();
  ui_.click(field("##yandex-sign-in"));
  auto sent = sent_to_main();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<worker::command::SignInYandex>(sent[0]));
  EXPECT_TRUE(sign_in_of(app()).password.zeroed());
  EXPECT_TRUE(sign_in_of(app()).code.zeroed());
  EXPECT_FALSE(sign_in_of(app()).code_required);
  EXPECT_FALSE(sign_in_of(app()).yandex_challenge);
  EXPECT_EQ(sign_in_of(app()).login, "kassir");
}

TEST_F(SignInScreen, FieldsStopAtTheirLengthInCharacters) {
  sign_in_of(app()).code_required = true;
  ui_.frame();
  struct Case {
    std::string_view id;
    std::string typed;
    std::size_t kept_chars;
  };
  std::string cyrillic_65;
  // Each "д" is two bytes in UTF-8, so the 65 letters are 130 bytes.
  for (int i = 0; i < 65; ++i) cyrillic_65 += "д";
  const Case cases[] = {
      {"##login", std::string(257, 'l'), 256},
      {"##password", std::string(4097, 'p'), 4096},
      {"##code", cyrillic_65, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    type_into(c.id, c.typed.c_str());
  }
  EXPECT_EQ(sign_in_of(app()).login, std::string(256, 'l'));
  EXPECT_EQ(sign_in_of(app()).password.view(), std::string(4096, 'p'));
  // The code keeps 64 characters, which is 128 bytes, so its limit counts characters rather than
  // bytes.
  EXPECT_EQ(sign_in_of(app()).code.view(), cyrillic_65.substr(0, 64 * 2));
}

TEST_F(SignInScreen, ShowingThePasswordChangesOnlyItsMasking) {
  type_into("##password", "pw");
  // The show and hide buttons only switch the masking; the password is unchanged and nothing is
  // sent.
  ui_.click(ui_.item("central", text::password_show));
  EXPECT_TRUE(sign_in_of(app()).show_password);
  EXPECT_EQ(sign_in_of(app()).password.view(), "pw");
  ui_.click(ui_.item("central", text::password_hide));
  EXPECT_FALSE(sign_in_of(app()).show_password);
  EXPECT_TRUE(sent_to_main().empty());
}

}  // namespace
}  // namespace brovik::app
