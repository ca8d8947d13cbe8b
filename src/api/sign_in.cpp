/*
 * Signs the cashier in and out, and restores and saves the session kept between runs.
 * login_password and login_yandex empty the slot, post to a login path and pass the reply to
 * handle_login_reply. That function either reports a refusal or a two-factor step, or builds a
 * session from the tokens, fetches its application data and puts it in the slot. restore_session
 * rebuilds a session from the credential store, renews it and checks its account. logout,
 * persist_session and save_session_of disable or write the stored copy.
 */
#include "api/sign_in.hpp"

#include <limits>

#include "api/cabinet_url.hpp"
#include "api/reply.hpp"
#include "api/request_bodies.hpp"
#include "api/session_store.hpp"
#include "api/texts.hpp"

namespace brovik::api {
namespace {

constexpr std::size_t kMaxLogin = 256;
constexpr std::size_t kMaxPassword = 4'096;
constexpr std::size_t kMaxTotpCode = 64;
constexpr std::size_t kMaxYandexCode = 2'048;
constexpr std::size_t kMaxChallenge = 512;

// Trims the six ASCII blanks from both ends, so " \tab\n" becomes "ab" and an all-blank text gives
// an empty view.
std::string_view trimmed(std::string_view s) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  const std::size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

enum class Challenges { Refused, Allowed };

// The "error" code of a refusal, and the challenge at "/params/loginChallenge" if any.
struct Refusal {
  std::optional<std::string> error;
  std::optional<Secret> challenge;
};

// Tolerates any body: unparsable JSON, a non-object or fields of another type leave the matching
// member empty instead of failing.
Refusal read_refusal(std::string_view body) {
  Refusal refusal;
  auto value = json::from_json_bytes<json::JsonValue>(body);
  if (!value) return refusal;
  const auto* object = value->object();
  if (object == nullptr) return refusal;
  if (const auto it = object->find("error"); it != object->end() && it->second.string() != nullptr)
    refusal.error = *it->second.string();
  if (const auto params = object->find("params"); params != object->end() && params->second.object() != nullptr) {
    const auto& inner = *params->second.object();
    if (const auto it = inner.find("loginChallenge"); it != inner.end() && it->second.string() != nullptr)
      refusal.challenge = Secret(*it->second.string());
  }
  return refusal;
}

Result<SaleScope, SignInError> handle_login_reply(WorkerState& state, ServiceReply reply, Challenges challenges) {
  const long status = reply.status;
  auto body = read_response_capped(std::move(reply));
  if (!body) return fail(body.error());
  if (status < 200 || status > 299) {
    Refusal refusal = read_refusal(body->view());
    // Only the codes 2fa_required and error_2fa_required lead to a two-factor step; anything else,
    // an unreadable body included, gets the plain refused text.
    if (refusal.error != "2fa_required" && refusal.error != "error_2fa_required")
      return fail(SignInError::message(text::sign_in_refused));
    // Password sign-in allows no challenge, so a two-factor refusal there becomes code_required.
    if (challenges == Challenges::Refused) return fail(SignInError::code_required());
    // A challenge of 1 to 512 bytes is handed back for the second step; a missing or out-of-range
    // one ends this flow with the unsupported text.
    if (refusal.challenge && !refusal.challenge->empty() && refusal.challenge->size() <= kMaxChallenge)
      return fail(SignInError::challenge_required(std::move(*refusal.challenge)));
    return fail(SignInError::message(text::yandex_two_factor_unsupported));
  }
  auto tokens = read_reply<Tokens>(body->view());
  if (!tokens) return fail(tokens.error());
  // The slot is known to hold a client here, because both login entry points return its error
  // before posting.
  ApiClient& client = *state.client;
  auto made = session_from_tokens(std::move(tokens).value(), client.default_address, state.clock());
  if (!made) return fail(made.error());
  AuthSession session = std::move(made).value();
  auto scope = fetch_application_data(state, session, std::nullopt);
  // Without its scope the session stays, unsaved: the operations that need a scope refuse it.
  state.put_session(std::move(session));
  return scope;
}

Result<SaleScope, SignInError> post_login(WorkerState& state, std::string_view path, Secret body,
                                          Challenges challenges) {
  ApiClient& client = *state.client;
  auto sent = post_json(client, client.default_address + std::string(path), std::move(body));
  // No reply at all becomes the connection message; any HTTP reply is read by handle_login_reply.
  if (!sent) return fail(SignInError::message(text::no_connection));
  return handle_login_reply(state, std::move(sent).value(), challenges);
}

// Disables restore after a rejected saved session: nothing restored, or the store's failure.
Result<std::optional<SaleScope>, SignInError> cleared() {
  auto disabled = disable_session_restore();
  if (!disabled) return fail(disabled.error());
  return std::optional<SaleScope>();
}

}  // namespace

Result<SaleScope, SignInError> login_password(WorkerState& state, std::string_view login, Secret password,
                                              std::string_view code) {
  // The old session is dropped before any check, so even a rejected attempt leaves the workstation
  // signed out locally.
  state.session.reset();
  const Secret taken = std::move(password);  // wiped when this call returns, whatever it returns
  if (!state.client) return fail(state.client.error());
  const std::string_view login_trimmed = trimmed(login);
  // The trimmed login must not be empty, but the 256-byte limit applies to the untrimmed text. The
  // code is trimmed and sent only if something remains.
  if (login_trimmed.empty() || login.size() > kMaxLogin || taken.empty() || taken.size() > kMaxPassword ||
      code.size() > kMaxTotpCode)
    return fail(SignInError::message(text::login_input_invalid));
  LoginRequest request;
  request.login = std::string(login_trimmed);
  request.password = taken;
  if (const std::string_view c = trimmed(code); !c.empty()) request.code = Secret(c);
  return post_login(state, "/auth/jwt/login", login_request_body(request), Challenges::Refused);
}

Result<SaleScope, SignInError> login_yandex(WorkerState& state, YandexStep step) {
  state.session.reset();
  if (!state.client) return fail(state.client.error());
  Secret body;
  if (const auto* first = std::get_if<YandexCode>(&step)) {
    if (first->code.empty() || first->code.size() > kMaxYandexCode) return fail(SignInError::session_invalid());
    body = one_text_body("code", first->code.view());
  } else {
    const auto& second = std::get<YandexChallenge>(step);
    if (second.challenge.empty() || second.challenge.size() > kMaxChallenge || second.totp.size() > kMaxTotpCode)
      return fail(SignInError::session_invalid());
    body = two_text_body("loginChallenge", second.challenge.view(), "totp", second.totp.view());
  }
  return post_login(state, "/auth/jwt/login/yandex", std::move(body), Challenges::Allowed);
}

Result<void, SignInError> logout(WorkerState& state) {
  // Restore is disabled and the slot emptied before any request, so a failed call still signs out
  // locally. The service's failure takes precedence over the store's in the result.
  Result<void, SignInError> disabled = disable_session_restore();
  std::optional<AuthSession> session = std::move(state.session);
  state.session.reset();
  if (!session) return disabled;
  if (!state.client) return fail(state.client.error());
  ApiClient& client = *state.client;
  auto ended = map_operation_status(
      client, json_post(client.default_address + "/auth/jwt/logout", one_text_body("refreshToken", session->refresh_token.view())),
      *session, RightsOn403::SessionInvalid);
  if (!ended) return fail(ended.error());
  return disabled;
}

Result<std::optional<SaleScope>, SignInError> restore_session(WorkerState& state) {
  auto loaded = load_saved_session();
  // A stored session that reads as invalid (too long, a token or an identifier out of range)
  // can never be restored: it is cleared as a rejected one is, not met again at every start.
  if (!loaded && loaded.error().is<SignInError::SessionInvalid>()) return cleared();
  if (!loaded) return fail(loaded.error());
  if (!*loaded) return std::optional<SaleScope>();
  SavedSession saved = std::move(**loaded);
  // A refresh token past its expiry can never renew, so the saved session is cleared without a
  // request.
  if (expired(state.clock(), saved.refresh_expires)) return cleared();
  if (!state.client) return fail(state.client.error());
  ApiClient& client = *state.client;
  // The base address is derived from the client's default address, since the stored record holds
  // none.
  auto base = validate_cabinet_url(client.default_address, client.default_address);
  if (!base) return fail(base.error());

  AuthSession session;
  session.access_token = std::move(saved.access);
  session.refresh_token = std::move(saved.refresh);
  session.base_url = std::move(base).value();
  session.access_expires = saved.expires;
  session.refresh_expires = saved.refresh_expires;
  check_session(session);

  auto refreshed = refresh_session(state, session);
  // A failed renewal skips the application data. SessionInvalid from either step clears the stored
  // session, while other failures, such as no connection, leave it for the next start.
  Result<SaleScope, SignInError> scope = refreshed ? fetch_application_data(state, session, ExpectedAccount{saved.client_id, saved.user_id})
                                                   : Result<SaleScope, SignInError>(fail(refreshed.error()));
  if (!scope) {
    if (scope.error().is<SignInError::SessionInvalid>()) return cleared();
    return fail(scope.error());
  }
  state.put_session(std::move(session));
  return std::optional<SaleScope>(std::move(scope).value());
}

Result<void, SignInError> persist_session(WorkerState& state, bool reenable) {
  // With no session or no scope there is nothing to save, and that counts as success.
  if (!state.session || !state.session->scope) return {};
  auto stored = save_session_of(*state.session, *state.session->scope);
  if (!stored) return stored;
  // The marker is removed only after the credential was written, so restore is not re-enabled when
  // saving failed.
  if (reenable) return enable_session_restore();
  return {};
}

Result<void, SignInError> save_session_of(const AuthSession& session, const SaleScope& scope) {
  SavedSession saved;
  saved.access = session.access_token;
  saved.refresh = session.refresh_token;
  saved.expires = session.access_expires;
  saved.refresh_expires = session.refresh_expires;
  saved.client_id = scope.client_id;
  saved.user_id = scope.user_id;
  return save_session(saved);
}

}  // namespace brovik::api
