#pragma once
// The sign-in feature: the form the cashier types into before a session, and the welcome
// screen around it. The form only collects input and sends one command to the main worker; the
// answer comes back through the event pump, which starts the session or says why not here.
#include <optional>
#include <string>

#include "base/secret.hpp"

namespace brovik {
class SignInError;
}

namespace brovik::app {

struct RetailApp;

struct SignInForm {
  std::string login;
  Secret password;
  Secret code;
  bool show_password = false;
  bool code_required = false;
  std::optional<Secret> yandex_challenge;
};
// The form, for the window's life.
SignInForm& sign_in_of(RetailApp& app);
const SignInForm& sign_in_of(const RetailApp& app);

// Back to an empty form but for the login: the typed password, code and pending challenge are
// zeroed in their buffers, and no two-factor step or shown password is left.
void forget_sign_in(SignInForm& form);

// `SignIn` with copies of the login, password and code, or `ConfirmYandex` with the pending
// challenge and the code; nothing is checked on the screen. Refused, and nothing written,
// while a main worker command is out.
void submit_sign_in(RetailApp& app);

// Forgets the password, the code and any pending two-factor step, then asks for a Yandex
// sign-in. Refused, the form untouched, while a main worker command is out.
void start_yandex_sign_in(RetailApp& app);

// A sign-in that did not start a session: a code is asked for, a Brovik challenge came, or the
// password was refused (and is wiped).
void sign_in_refused(RetailApp& app, const SignInError& error);

// Welcome and sign-in: the sign-in form, or with a session the connection block in a card.
void show_welcome_panel(RetailApp& app);
void show_login_screen(RetailApp& app);

}  // namespace brovik::app
