#pragma once
// What the sign-in form and the store choice change in the application state when the cashier
// acts; the screens call them after drawing.
#include <cstdint>

namespace brovik::app {

struct RetailApp;

// `SignIn` with copies of the login, password and code, or `ConfirmYandex` with the pending
// challenge and the code; nothing is checked on the screen.
void submit_sign_in(RetailApp& app);

// Forgets the password, the code and any pending two-factor step, then asks for a Yandex
// sign-in.
void start_yandex_sign_in(RetailApp& app);

}  // namespace brovik::app
