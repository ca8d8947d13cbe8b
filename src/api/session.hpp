#pragma once
// The cashier's session on the web service and the main worker's state that holds it.
//
// Invariants of a session in the slot, checked with assert in debug and sanitizer builds:
// both tokens are 1 to 32,768 bytes; the base address is an absolute https address that
// ends with "/"; a scope, once present, names a non-zero account and user. A session is made
// without scope by a sign-in or a restore, gets its scope from the application data in the
// same call, has its tokens replaced by renewal, and is dropped (tokens wiped) by a sign-in,
// a sign-out or SessionInvalid.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "api/account_records.hpp"
#include "api/api_client.hpp"
#include "api/sale_scope.hpp"
#include "base/result.hpp"
#include "base/secret.hpp"
#include "base/sign_in_error.hpp"

namespace brovik::api {

inline constexpr std::size_t kMaxTokenBytes = 32'768;

struct AuthSession {
  Secret access_token;
  Secret refresh_token;
  std::string base_url;            // the account's own address once known; every "api/" path resolves below it
  std::optional<SaleScope> scope;  // absent until the application data was fetched
  std::uint64_t access_expires = 0;
  std::uint64_t refresh_expires = 0;
};

// Whether a token with expiry `expires` is past it at `now`; a clock that read before 1970
// (the largest value) counts as past.
inline bool expired(std::uint64_t now, std::uint64_t expires) {
  return now == std::numeric_limits<std::uint64_t>::max() || now >= expires;
}

// Asserts the invariants above (nothing in release builds).
void check_session(const AuthSession& session);

// Unix seconds, the largest value when the clock reads a time before 1970.
using UnixClock = std::uint64_t (*)();

struct WorkerState {
  explicit WorkerState(Result<ApiClient, SignInError> built);

  Result<ApiClient, SignInError> client;
  std::optional<AuthSession> session;
  // The wall clock every expiry is compared with; a test gives a fixed one.
  UnixClock clock;

  // Puts a session into the slot, dropping (and wiping) the one there.
  void put_session(AuthSession made);
};

// Runs `operation(AuthSession&)` on the session taken out of the slot, then puts the session
// back with whatever the operation changed in it (renewed tokens, the account's address, a
// new scope). After SessionInvalid it is dropped instead, tokens wiped, which signs the
// workstation out locally. No session in the slot: SessionInvalid.
template <class Operation>
auto with_session(WorkerState& state, Operation&& operation) -> decltype(operation(std::declval<AuthSession&>())) {
  if (!state.session) return fail(SignInError::session_invalid());
  AuthSession session = std::move(*state.session);
  state.session.reset();
  auto result = operation(session);
  if (result || !result.error().template is<SignInError::SessionInvalid>()) state.put_session(std::move(session));
  return result;
}

// A new session from a sign-in's or renewal's tokens at Unix second `now`, with the default
// server address as its base; SessionInvalid unless the type is exactly "JWT", both tokens
// are 1 to 32,768 bytes and both lifetimes are non-zero.
Result<AuthSession, SignInError> session_from_tokens(Tokens tokens, std::string_view default_address,
                                                     std::uint64_t now);

// Renews the session's tokens in place when the access token has 120 s or less to live;
// the base address and the scope stay. Nothing is sent while more than 120 s remain.
Result<void, SignInError> refresh_session(WorkerState& state, AuthSession& session);

}  // namespace brovik::api
