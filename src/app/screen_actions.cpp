#include "app/screen_actions.hpp"

#include <utility>

#include "app/app_state.hpp"
#include "worker/messages.hpp"

namespace brovik::app {

void submit_sign_in(RetailApp& app) {
  // The fields keep what was typed: a refused or failed attempt is corrected, not retyped.
  if (app.yandex_challenge) {
    send_worker_command(app, worker::command::ConfirmYandex{.challenge = *app.yandex_challenge,
                                                            .totp = app.code_input});
    return;
  }
  send_worker_command(app, worker::command::SignIn{.login = app.login_input,
                                                   .password = app.password_input,
                                                   .code = app.code_input});
}

void start_yandex_sign_in(RetailApp& app) {
  app.password_input.erase();
  app.code_input.erase();
  app.code_required = false;
  if (app.yandex_challenge) {
    app.yandex_challenge->erase();
    app.yandex_challenge.reset();
  }
  send_worker_command(app, worker::command::SignInYandex{});
}

}  // namespace brovik::app
