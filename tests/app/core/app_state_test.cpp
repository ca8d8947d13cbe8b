// The core's own half: the main worker's sender over a channel of the design's capacity
// (accepted sends count the command out, a refused one shows the busy text and changes nothing
// else) and the texts of a session's failures.
#include <gtest/gtest.h>

#include "app/app_fixture.hpp"

namespace brovik::app::testing {
namespace {

using MainSender = AppTest;

constexpr std::string_view kMainWorkerBusy = "Подключение занято или недоступно. Перезапустите приложение.";

TEST_F(MainSender, TheMainChannelTakesTwoCommands) {
  app().main_commands_out = 0;
  app().status_text = "Brovik подключён.";
  EXPECT_TRUE(send_worker_command(app(), worker::command::RefreshAccount{}));
  EXPECT_TRUE(main_busy(app()));
  EXPECT_EQ(app().status_text, "");
  EXPECT_TRUE(send_worker_command(app(), worker::command::SendSales{}));
  app().main_commands_out = 0;
  EXPECT_FALSE(send_worker_command(app(), worker::command::SignOut{}));
  EXPECT_FALSE(main_busy(app()));
  EXPECT_EQ(app().status_text, kMainWorkerBusy);
  EXPECT_EQ(main_commands().size(), 2u);
}

TEST(SessionTexts, EachFailureHasItsText) {
  struct Case {
    const char* name;
    SignInError error;
    std::string_view text;
  };
  const Case cases[] = {
      {"message", SignInError::message("Нет соединения с Brovik."), "Нет соединения с Brovik."},
      {"session invalid", SignInError::session_invalid(), "Сессия недействительна. Войдите в Brovik снова."},
      {"code required", SignInError::code_required(), "Введите код двухфакторной авторизации."},
      {"Brovik code required", SignInError::challenge_required(Secret(std::string_view("секрет-вызов"))),
       "Введите код двухфакторной авторизации Brovik."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(session_error_text(c.error), c.text);
  }
}

}  // namespace
}  // namespace brovik::app::testing
