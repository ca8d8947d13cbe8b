#pragma once
// Creating and ending the cashier's session: sign-in by login and password (with the
// two-factor code when the account asks for it), the web service's half of the Yandex ID
// sign-in, sign-out, the restore of the saved session at start-up, and writing the session
// back to the credential store. All of it runs on the main worker's thread.
#include <optional>
#include <string>
#include <variant>

#include "api/account.hpp"
#include "api/session.hpp"

namespace brovik::api {

// The two steps of a Yandex sign-in: the authorisation code, or the challenge the first step
// answered with and the two-factor code the cashier typed.
struct YandexCode {
  Secret code;
};
struct YandexChallenge {
  Secret challenge;
  Secret totp;
};
using YandexStep = std::variant<YandexCode, YandexChallenge>;

// The session in the slot is dropped first. The password is wiped in every outcome.
Result<SaleScope, SignInError> login_password(WorkerState& state, std::string_view login, Secret password,
                                              std::string_view code);
Result<SaleScope, SignInError> login_yandex(WorkerState& state, YandexStep step);

// Disables the restore first, then asks the service to end the session. A failure of the
// service's part is the result (the sign-out was local only); the slot is empty afterwards.
Result<void, SignInError> logout(WorkerState& state);

// At start-up: none (nothing saved, restore disabled, or the saved session rejected or out of
// range and cleared), a failure (the saved session stays for the next start), or the restored
// account's scope with the session in the slot.
Result<std::optional<SaleScope>, SignInError> restore_session(WorkerState& state);

// Saves the session in the slot if it has a scope; with `reenable`, then removes the marker.
Result<void, SignInError> persist_session(WorkerState& state, bool reenable);

// Saves `session` as the account `scope` names it, whether or not it is in the slot.
Result<void, SignInError> save_session_of(const AuthSession& session, const SaleScope& scope);

}  // namespace brovik::api
