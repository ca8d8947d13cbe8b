// The sign-in form's actions: what the cashier's buttons send, and what a sign-in that did not
// start a session leaves in the form.
#include <utility>

#include "app/core/app_state.hpp"
#include "app/core/workers.hpp"
#include "app/sign_in/sign_in.hpp"

namespace brovik::app {

void forget_sign_in(SignInForm& form) {
  form.password.erase();
  form.code.erase();
  if (form.yandex_challenge) form.yandex_challenge->erase();
  form.yandex_challenge.reset();
  form.code_required = false;
  form.show_password = false;
}

void submit_sign_in(RetailApp& app) {
  // One sign-in at a time: the answer to the first would land on the form of the second.
  if (main_busy(app)) return;
  // The fields keep what was typed: a refused or failed attempt is corrected, not retyped.
  const SignInForm& form = sign_in_of(app);
  if (form.yandex_challenge) {
    send_worker_command(app, worker::command::ConfirmYandex{.challenge = *form.yandex_challenge, .totp = form.code});
    return;
  }
  send_worker_command(app, worker::command::SignIn{.login = form.login, .password = form.password, .code = form.code});
}

void start_yandex_sign_in(RetailApp& app) {
  // Refused before the form is wiped: what was typed stays for the answer still to come.
  if (main_busy(app)) return;
  SignInForm& form = sign_in_of(app);
  form.password.erase();
  form.code.erase();
  form.code_required = false;
  if (form.yandex_challenge) {
    form.yandex_challenge->erase();
    form.yandex_challenge.reset();
  }
  send_worker_command(app, worker::command::SignInYandex{});
}

void sign_in_refused(RetailApp& app, const SignInError& error) {
  SignInForm& form = sign_in_of(app);
  if (error.is<SignInError::CodeRequired>()) {
    // The typed password stays: the next attempt sends login, password and code together.
    form.code_required = true;
  } else if (const auto* challenge = std::get_if<SignInError::ChallengeRequired>(&error.kind())) {
    form.password.erase();
    form.code.erase();
    if (form.yandex_challenge) form.yandex_challenge->erase();
    form.yandex_challenge = challenge->challenge;
    form.code_required = true;
  } else {
    form.password.erase();
  }
  set_status_line(app, session_error_text(error));
}

}  // namespace brovik::app
