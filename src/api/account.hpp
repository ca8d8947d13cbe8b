#pragma once
// Who is signed in and what the account may do: the user and the application data, read
// after every sign-in and restore and before every sending pass, condensed into the
// session's scope; the cashier-rights check before a cash sale; and the one way every
// authorised request of the session is sent and its refusals turned into sentences.
#include <cstdint>
#include <optional>
#include <string>

#include "api/session.hpp"

namespace brovik::api {

// The result of the rights check: a scope just built from the server's answer, or, when the
// server could not be reached, the session's kept scope marked as unverified.
struct AccountCheck {
  SaleScope scope;
  bool offline = false;  // the server could not be reached: the scope is the one held before
};

struct ExpectedAccount {
  std::uint64_t client_id = 0;
  std::uint64_t user_id = 0;
};

enum class RightsOn403 { SessionInvalid, CheckUser };

// Sends `request` with the session's authorisation. No answer: "Нет соединения с Brovik.
// Локальные данные сохранены."; 2xx: the answer; 401 (and 403 unless asked otherwise):
// SessionInvalid; 403 with CheckUser: "Недостаточно прав Brovik для просмотра остатков." for
// the session's own user, else SessionInvalid; any other status: "Brovik не подтвердил
// операцию. Повторите позже.".
Result<ServiceReply, SignInError> map_operation_status(ApiClient& client, platform::HttpRequest request,
                                                       const AuthSession& session, RightsOn403 on_403);

// What a 403 of the session's request means: the default server is asked who is signed in;
// the same account as the session's scope gets `rights_text`, another one SessionInvalid, and
// a failure of that question is its own.
SignInError refusal_for_403(ApiClient& client, const AuthSession& session, std::string_view rights_text);

// GET "/auth/user" at the default address.
Result<User, SignInError> fetch_user(ApiClient& client, const AuthSession& session);
// GET "api/knowledge/getApplicationData" at `url`.
Result<ApplicationData, SignInError> fetch_application_record(ApiClient& client, const AuthSession& session,
                                                              std::string url);

// The application data of `user`'s account: its own address (kept as the session's base at
// once), then the data asked there, which must name the same non-zero account and user.
Result<ApplicationData, SignInError> fetch_account_data(ApiClient& client, AuthSession& session, const User& user);

// The user, then the account's own address (kept as the session's base at once), then the
// application data; both must name the same non-zero account and user (and the expected
// one when given). The new scope replaces the session's and is returned.
Result<SaleScope, SignInError> fetch_application_data(WorkerState& state, AuthSession& session,
                                                      std::optional<ExpectedAccount> expected);

// The window's check before a cash sale, on the session in the slot, without renewing it.
Result<AccountCheck, SignInError> check_cashier_restrictions(WorkerState& state);

}  // namespace brovik::api
