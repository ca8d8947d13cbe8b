/*
 * Asks the account service who the session's user is, validates the cabinet host that user names,
 * fetches the application data from that cabinet and builds the sale scope kept on the session.
 * map_operation_status turns HTTP statuses into SignInError: a 401, or a 403 under SessionInvalid,
 * means the session is invalid, and any other non-ok status is a failed operation.
 * check_cashier_restrictions repeats the same two requests through check_cashier_rights. There, a
 * failed send or a 502/503/504 counts as unavailable rather than as a failure, so the kept scope
 * can outlive an unreachable server.
 */
#include "api/account.hpp"

#include <limits>

#include "api/cabinet_url.hpp"
#include "api/reply.hpp"
#include "api/texts.hpp"

namespace brovik::api {
namespace {

constexpr std::string_view kUserPath = "/auth/user";
constexpr std::string_view kApplicationDataPath = "api/knowledge/getApplicationData";

platform::HttpRequest get_request(std::string url) {
  platform::HttpRequest request;
  request.url = std::move(url);
  return request;
}

template <class T>
Result<T, SignInError> read_answer(ServiceReply reply) {
  auto body = read_response_capped(std::move(reply));
  if (!body) return fail(body.error());
  return read_reply<T>(body->view());
}

// The outcome of a rights request: the body, the server out of reach, or a failure.
struct RightsAnswer {
  // An empty body is how a failed send or a 502, 503 or 504 reply reaches the caller.
  std::optional<Secret> body;  // none: unavailable
};

Result<RightsAnswer, SignInError> check_cashier_rights(ApiClient& client, const AuthSession& session,
                                                       std::string url) {
  auto sent = get_json(client, std::move(url), &session.access_token);
  if (!sent) return RightsAnswer{};
  const long status = sent->status;
  if (status == 401 || status == 403) return fail(SignInError::session_invalid());
  if (status == 502 || status == 503 || status == 504) return RightsAnswer{};
  if (!sent->ok()) return fail(SignInError::message(text::cashier_rights_unchecked));
  auto body = read_response_capped(std::move(sent).value());
  if (!body) return fail(body.error());
  return RightsAnswer{std::move(body).value()};
}

}  // namespace

Result<ServiceReply, SignInError> map_operation_status(ApiClient& client, platform::HttpRequest request,
                                                       const AuthSession& session, RightsOn403 on_403) {
  auto sent = send_service_request(client, std::move(request), &session.access_token);
  if (!sent) return fail(SignInError::message(text::no_connection_data_kept));
  const long status = sent->status;
  if (sent->ok()) return std::move(sent).value();
  // Under CheckUser, a 403 refetches the user to tell missing rights from a dead session.
  // fetch_user passes SessionInvalid, so this never recurses.
  if (status == 403 && on_403 == RightsOn403::CheckUser) return fail(refusal_for_403(client, session, text::no_stock_rights));
  if (status == 401 || status == 403) return fail(SignInError::session_invalid());
  return fail(SignInError::message(text::operation_not_confirmed));
}

SignInError refusal_for_403(ApiClient& client, const AuthSession& session, std::string_view rights_text) {
  auto user = fetch_user(client, session);
  if (!user) return std::move(user).error();
  // The 403 is a rights refusal only when the session already has a scope that covers the fetched
  // user's client and user ids. Otherwise, including when there is no scope, the session is
  // invalid.
  if (session.scope && scope_covers_account(*session.scope, user->client.client_id, user->user_id))
    return SignInError::message(rights_text);
  return SignInError::session_invalid();
}

Result<User, SignInError> fetch_user(ApiClient& client, const AuthSession& session) {
  auto reply = map_operation_status(client, get_request(client.default_address + std::string(kUserPath)), session,
                                    RightsOn403::SessionInvalid);
  if (!reply) return fail(reply.error());
  return read_answer<User>(std::move(reply).value());
}

Result<ApplicationData, SignInError> fetch_application_record(ApiClient& client, const AuthSession& session,
                                                              std::string url) {
  auto reply = map_operation_status(client, get_request(std::move(url)), session, RightsOn403::SessionInvalid);
  if (!reply) return fail(reply.error());
  return read_answer<ApplicationData>(std::move(reply).value());
}

Result<ApplicationData, SignInError> fetch_account_data(ApiClient& client, AuthSession& session, const User& user) {
  if (!user.client.host) return fail(SignInError::session_invalid());
  auto cabinet = validate_cabinet_url(user.client.host->name, client.default_address);
  if (!cabinet) return fail(cabinet.error());
  // base_url is stored before the data request, so the session keeps the validated cabinet even if
  // the later steps fail.
  session.base_url = *cabinet;
  auto url = resolve_api_path(session.base_url, kApplicationDataPath);
  if (!url) return fail(url.error());
  auto data = fetch_application_record(client, session, std::move(url).value());
  if (!data) return fail(data.error());
  const std::uint64_t client_id = user.client.client_id;
  const std::uint64_t user_id = user.user_id;
  // The data must name the same client and user as the user reply, and neither id may be zero.
  // Otherwise, for example, a reply for another account on the same cabinet is refused.
  if (data->user.client.client_id != client_id || data->user.user_id != user_id || client_id == 0 || user_id == 0)
    return fail(SignInError::session_invalid());
  return data;
}

Result<SaleScope, SignInError> fetch_application_data(WorkerState& state, AuthSession& session,
                                                      std::optional<ExpectedAccount> expected) {
  if (!state.client) return fail(state.client.error());
  ApiClient& client = *state.client;
  auto user = fetch_user(client, session);
  if (!user) return fail(user.error());
  auto data = fetch_account_data(client, session, *user);
  if (!data) return fail(data.error());
  // When the caller expects a particular account, any other account, even a validly signed-in one,
  // ends the session.
  if (expected && (expected->client_id != user->client.client_id || expected->user_id != user->user_id))
    return fail(SignInError::session_invalid());
  SaleScope scope = build_sale_scope(*data, session.access_expires);
  // session.scope changes only after every check above has passed.
  session.scope = scope;
  return scope;
}

Result<AccountCheck, SignInError> check_cashier_restrictions(WorkerState& state) {
  if (!state.session || !state.session->scope) return fail(SignInError::session_invalid());
  if (!state.client) return fail(state.client.error());
  ApiClient& client = *state.client;
  // Copied up front so it can be returned unchanged, flagged true, when the user request gets no
  // answer.
  SaleScope kept = *state.session->scope;
  if (expired(state.clock(), state.session->access_expires)) return fail(SignInError::session_invalid());

  auto user_answer = check_cashier_rights(client, *state.session, client.default_address + std::string(kUserPath));
  if (!user_answer) return fail(user_answer.error());
  if (!user_answer->body) return AccountCheck{std::move(kept), true};
  auto user = read_reply<User>(user_answer->body->view());
  if (!user) return fail(user.error());
  // The reply must fall within the kept scope and still carry a cashier role. Otherwise the
  // session is invalid.
  if (!scope_covers_account(kept, user->client.client_id, user->user_id) || !has_cashier_role(user->roles))
    return fail(SignInError::session_invalid());
  if (!user->client.host) return fail(SignInError::session_invalid());
  auto cabinet = validate_cabinet_url(user->client.host->name, client.default_address);
  if (!cabinet) return fail(cabinet.error());
  auto url = resolve_api_path(*cabinet, kApplicationDataPath);
  if (!url) return fail(url.error());

  auto data_answer = check_cashier_rights(client, *state.session, std::move(url).value());
  if (!data_answer) return fail(data_answer.error());
  // Unlike the user request, no answer here is a failure with its own message, so the flagged
  // kept-scope return happens only for the first request.
  if (!data_answer->body) return fail(SignInError::message(text::cashier_restrictions_unchecked));
  auto data = read_reply<ApplicationData>(data_answer->body->view());
  if (!data) return fail(data.error());
  if (data->user.user_id != user->user_id || data->user.client.client_id != user->client.client_id)
    return fail(SignInError::session_invalid());

  if (!state.session) return fail(SignInError::session_invalid());
  SaleScope scope = build_sale_scope(*data, state.session->access_expires);
  // The session's base_url and scope are replaced only after both replies have been checked
  // against each other. check_session then receives the updated session.
  state.session->base_url = std::move(cabinet).value();
  state.session->scope = scope;
  check_session(*state.session);
  return AccountCheck{std::move(scope), false};
}

}  // namespace brovik::api
