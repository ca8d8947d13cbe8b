/*
 * Builds, checks and renews the cashier's session. session_from_tokens turns a token reply into a
 * session with absolute expiry times. refresh_session posts the refresh token and copies the
 * renewed tokens into the existing session. check_session asserts the slot invariants after such
 * changes and whenever put_session fills the slot.
 */
#include "api/session.hpp"

#include <cassert>
#include <limits>

#include "api/reply.hpp"
#include "api/texts.hpp"
#include "platform/clock.hpp"

namespace brovik::api {
namespace {

// This value is both the clock's reading for a time before 1970 and the saturated expiry that
// never comes.
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kRenewalMargin = 120;

bool token_size_ok(const Secret& token) { return !token.empty() && token.size() <= kMaxTokenBytes; }

// Saturates instead of wrapping: with now = 1,700,000,000 and a lifetime close to 2^64 the sum
// would overflow, so the expiry becomes kNever.
std::uint64_t expiry(std::uint64_t now, std::uint64_t lifetime) {
  if (now == kNever || lifetime > kNever - now) return kNever;
  return now + lifetime;
}

}  // namespace

void check_session([[maybe_unused]] const AuthSession& session) {
  assert(token_size_ok(session.access_token));
  assert(token_size_ok(session.refresh_token));
  assert(session.base_url.rfind("https://", 0) == 0 && session.base_url.back() == '/');
  assert(!session.scope || (session.scope->client_id != 0 && session.scope->user_id != 0));
}

WorkerState::WorkerState(Result<ApiClient, SignInError> built)
    : client(std::move(built)), clock(&platform::unix_now_secs) {}

void WorkerState::put_session(AuthSession made) {
  check_session(made);
  session = std::move(made);
}

Result<AuthSession, SignInError> session_from_tokens(Tokens tokens, std::string_view default_address,
                                                     std::uint64_t now) {
  if (tokens.token_type != "JWT" || !token_size_ok(tokens.access_token) || !token_size_ok(tokens.refresh_token) ||
      tokens.access_token_expires_in == 0 || tokens.refresh_token_expires_in == 0)
    return fail(SignInError::session_invalid());
  AuthSession session;
  session.access_token = std::move(tokens.access_token);
  session.refresh_token = std::move(tokens.refresh_token);
  session.base_url = std::string(default_address) + "/";
  session.access_expires = expiry(now, tokens.access_token_expires_in);
  session.refresh_expires = expiry(now, tokens.refresh_token_expires_in);
  return session;
}

Result<void, SignInError> refresh_session(WorkerState& state, AuthSession& session) {
  const std::uint64_t now = state.clock();
  // With access_expires = 1000, a clock at 870 leaves 130 s and returns at once, while a clock at
  // 880 leaves exactly 120 s and renews.
  if (now != kNever && now < session.access_expires && session.access_expires - now > kRenewalMargin) return {};
  // An unreadable clock or an expired refresh token cannot renew, and the resulting SessionInvalid
  // lets with_session drop the session.
  if (now == kNever || now >= session.refresh_expires) return fail(SignInError::session_invalid());
  if (!state.client) return fail(state.client.error());
  ApiClient& client = *state.client;

  auto sent = post_json(client, client.default_address + "/auth/jwt/refresh",
                        one_text_body("refreshToken", session.refresh_token.view()));
  if (!sent) return fail(SignInError::message(text::auth_server_unreachable));
  const long status = sent->status;
  // These three statuses mean the refresh token itself was refused; any other non-success status
  // is a plain message and keeps the session.
  if (status == 400 || status == 401 || status == 403) return fail(SignInError::session_invalid());
  if (!sent->ok()) return fail(SignInError::message(text::renewal_refused));
  auto body = read_response_capped(std::move(sent).value());
  if (!body) return fail(body.error());
  auto tokens = read_reply<Tokens>(body->view());
  if (!tokens) return fail(tokens.error());
  // The clock is read again so that the expiries count from after the round trip. Only tokens and
  // expiries are copied, so the session keeps its base address and scope.
  auto renewed = session_from_tokens(std::move(tokens).value(), client.default_address, state.clock());
  if (!renewed) return fail(renewed.error());
  // Move-assigning a Secret wipes the old token's buffer.
  session.access_token = std::move(renewed->access_token);
  session.refresh_token = std::move(renewed->refresh_token);
  session.access_expires = renewed->access_expires;
  session.refresh_expires = renewed->refresh_expires;
  check_session(session);
  return {};
}

}  // namespace brovik::api
