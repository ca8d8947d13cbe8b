/*
 * Sends the stored outbox of sales to the web service in one pass, run on the session held by the
 * worker. send_sale_outbox lends the session to pass, which opens the account's local store and
 * returns at once when no sale is due. Otherwise pass renews the session, fetches the application
 * data again, saves the session and fetches the submission capabilities. It then hands the due
 * sales to post_due_sales, where each one is scheduled for retry, checked against the refreshed
 * scope and posted through submit_order. map_submission_status turns every HTTP outcome into a
 * result, and a SessionInvalid from any step stops the pass.
 */
#include "api/sale_submission.hpp"

#include <algorithm>

#include "api/account.hpp"
#include "api/cabinet_url.hpp"
#include "api/reply.hpp"
#include "api/session_store.hpp"
#include "api/sign_in.hpp"
#include "api/texts.hpp"
#include "base/limits.hpp"
#include "model/texts.hpp"
#include "model/unicode_text.hpp"
#include "platform/test_seams.hpp"
#include "store/sales/outbox.hpp"

namespace brovik::api {
namespace {

constexpr std::string_view kCapabilitiesPath = "api/order-submissions/capabilities";
constexpr std::string_view kSubmissionPath = "api/order-submissions";
constexpr std::size_t kMinCsrfBytes = 16;
constexpr std::size_t kMaxCsrfBytes = 128;

// Accepts a token of 16 to 128 bytes made only of ASCII letters, digits and '-'. A 32-character
// hexadecimal token passes, while one of 15 characters or one containing '_' or '=' fails. The
// token is later placed verbatim into a header and a Cookie value, so no other character reaches
// them.
bool csrf_token_ok(std::string_view token) {
  return token.size() >= kMinCsrfBytes && token.size() <= kMaxCsrfBytes &&
         std::all_of(token.begin(), token.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
         });
}

// Reduces a mapped reply to its parsed body: a failed request passes its error through, then the
// body is read under the size cap and parsed as T.
template <class T>
Result<T, SignInError> read_answer(Result<ServiceReply, SignInError> reply) {
  if (!reply) return fail(reply.error());
  auto body = read_response_capped(std::move(reply).value());
  if (!body) return fail(body.error());
  return read_reply<T>(body->view());
}

bool has_warehouse(const SaleScope& scope, std::uint64_t warehouse_id) {
  return scope_store(scope, warehouse_id) != nullptr;
}

// Posts the due sales one by one. Whatever happens to one sale, its attempt has been
// recorded before it is posted, so a sale is never sent without its entry moving on.
Result<void, SignInError> post_due_sales(WorkerState& state, AuthSession& session, LocalStore& store,
                                         std::vector<DueSale>& due, const Capabilities& capabilities,
                                         OutboxReport& report) {
  ApiClient& client = *state.client;
  for (DueSale& entry : due) {
    // A store failure while scheduling ends the loop with that error, and the remaining due sales
    // stay untouched until a later pass.
    if (auto recorded = schedule_sale_retry(store, entry.number, state.clock()); !recorded) return recorded;
    platform::fault_point(fault::sale_attempt_recorded);
    // A sale that cannot be read or checked waits like one the service refused; it is left
    // as it is, for whoever looks at the store, and holds back none of the others.
    if (!entry.sale) {
      // Only the last failure survives in report.error, because each later sale's failure
      // overwrites it.
      report.error = std::string(entry.sale.error().display());
      continue;
    }
    const Sale& sale = *entry.sale;
    // The check is against the scope refreshed in this pass, not the one the store was opened
    // with.
    if (!scope_covers_account(report.scope, sale.client_id, sale.user_id)) {
      report.error = std::string(text::sale_check_failed);
      continue;
    }
    if (!has_warehouse(report.scope, sale.warehouse_id)) {
      report.error = std::string(text::no_sale_rights);
      continue;
    }
    auto order = submit_order(client, session, capabilities, sale);
    if (!order) {
      // SessionInvalid is the only posting failure that stops the loop. The sales not yet reached
      // keep their entries as they are, and with_session then drops the session.
      if (order.error().is<SignInError::SessionInvalid>()) return fail(order.error());
      report.error = std::string(order.error().display());
      continue;
    }
    platform::fault_point(fault::sale_confirmed);
    // If the store cannot retire the entry, the pass stops with that error. The sale, although
    // already confirmed, then stays queued and goes again later under the same operation
    // identifier.
    if (auto retired = mark_sale_sent(store, sale.number, *order); !retired) return retired;
    ++report.sent;
    auto& sold = report.sold_warehouses;
    if (std::find(sold.begin(), sold.end(), sale.warehouse_id) == sold.end()) sold.push_back(sale.warehouse_id);
  }
  return {};
}

Result<OutboxReport, SignInError> pass(WorkerState& state, AuthSession& session) {
  if (!session.scope) return fail(SignInError::session_invalid());
  const SaleScope current = *session.scope;
  auto store = open_store(current.client_id, current.user_id);
  if (!store) return fail(store.error());
  auto due = due_outbox_sales(*store, state.clock());
  if (!due) return fail(due.error());
  auto pending = count_outbox(*store);
  if (!pending) return fail(pending.error());
  // The report starts with the session's scope, the pending count at the start, no error and
  // nothing sent. It is returned as is when nothing is due, and no request is made.
  OutboxReport report{current, {}, std::nullopt, static_cast<std::uint64_t>(*pending), 0};
  if (due->empty()) return report;

  // Renewal sends a request only when the access token has 120 s or less left. The application
  // data is then fetched with the opened store's account and user as the expected ones.
  if (auto renewed = refresh_session(state, session); !renewed) return fail(renewed.error());
  auto scope = fetch_application_data(state, session, ExpectedAccount{current.client_id, current.user_id});
  if (!scope) return fail(scope.error());
  report.scope = std::move(scope).value();
  // Saved before anything is posted, so that the renewed tokens survive a pass that is cut off.
  if (auto saved = save_session_of(session, report.scope); !saved) return fail(saved.error());

  auto capabilities = fetch_submission_capabilities(*state.client, session);
  // A refusal of the capabilities other than SessionInvalid yields a report, not an error. Every
  // due sale already had its retry scheduled, and pending still holds the count from the start.
  if (!capabilities) {
    if (capabilities.error().is<SignInError::SessionInvalid>()) return fail(capabilities.error());
    report.error = std::string(capabilities.error().display());
    return report;
  }
  if (auto posted = post_due_sales(state, session, *store, *due, *capabilities, report); !posted)
    return fail(posted.error());
  // Counted again because confirmed sales have left the outbox. A failure here fails the pass even
  // after sales were sent.
  auto left = count_outbox(*store);
  if (!left) return fail(left.error());
  report.pending = static_cast<std::uint64_t>(*left);
  return report;
}

}  // namespace

Result<OutboxReport, SignInError> send_sale_outbox(WorkerState& state) {
  return with_session(state, [&](AuthSession& session) { return pass(state, session); });
}

Result<ServiceReply, SignInError> map_submission_status(ApiClient& client, platform::HttpRequest request,
                                                        const AuthSession& session) {
  auto sent = send_service_request(client, std::move(request), &session.access_token);
  // Having no reply at all is a plain message rather than SessionInvalid, so an offline pass keeps
  // the session; only a 401 drops it.
  if (!sent) return fail(SignInError::message(text::sales_no_connection));
  const long status = sent->status;
  if (sent->ok()) return std::move(sent).value();
  if (status == 401) return fail(SignInError::session_invalid());
  if (status == 403) return fail(refusal_for_403(client, session, text::no_sale_rights));
  if (status == 404 || status == 501) return fail(SignInError::message(text::sales_not_enabled));
  return fail(SignInError::message(text::sale_not_confirmed));
}

Result<Capabilities, SignInError> fetch_submission_capabilities(ApiClient& client, const AuthSession& session) {
  auto url = resolve_api_path(session.base_url, kCapabilitiesPath);
  if (!url) return fail(url.error());
  platform::HttpRequest request;
  request.url = std::move(url).value();
  auto capabilities = read_answer<Capabilities>(map_submission_status(client, std::move(request), session));
  if (!capabilities) return capabilities;
  // Any version but 1, any currency but RUB or a malformed CSRF token gets the same
  // sales-not-enabled text as a 404 or 501.
  if (capabilities->version != 1 || capabilities->currency != "RUB" || !csrf_token_ok(capabilities->csrf_token.view()))
    return fail(SignInError::message(text::sales_not_enabled));
  return capabilities;
}

OrderSubmission order_submission_of(const Sale& sale) {
  OrderSubmission order;
  order.operation_id = sale.operation_id;
  order.number = sale.number;
  order.warehouse_id = sale.warehouse_id;
  order.organization_id = sale.organization_id;
  order.occurred_at = sale.occurred_at;
  order.total_minor = sale.total_minor;
  for (const SaleLine& line : sale.lines)
    order.products.push_back({line.product_id, line.quantity, line.unit_price_minor});
  // A present customer is always sent, its three texts trimmed; one whose texts are all blank goes
  // as a record of empty strings.
  if (sale.customer) {
    const Customer& c = *sale.customer;
    order.customer = SubmissionCustomer{std::string(trim_white_space(c.name)), std::string(trim_white_space(c.phone)),
                                        std::string(trim_white_space(c.email))};
  }
  const FiscalEvidence& f = sale.fiscal;
  order.receipt = {f.register_serial, f.storage_serial, f.document_number, f.fiscal_sign, f.shift_number};
  return order;
}

Result<std::int64_t, SignInError> submit_order(ApiClient& client, const AuthSession& session,
                                               const Capabilities& capabilities, const Sale& sale) {
  // The saved sale is verified again before each post. A failure becomes a plain message, so the
  // sale only waits in the queue like a refused one.
  if (auto verified = verify_saved_sale(sale); !verified) return fail(SignInError::message(verified.error()));
  auto url = resolve_api_path(session.base_url, kSubmissionPath);
  if (!url) return fail(url.error());
  platform::HttpRequest request = json_post(std::move(url).value(), Secret(order_submission_body(order_submission_of(sale))));
  // The CSRF token is sent twice, as the X-XSRF-TOKEN header and as the XSRF-TOKEN cookie; the
  // cookie text is moved into a Secret.
  request.headers.push_back({"X-XSRF-TOKEN", capabilities.csrf_token});
  std::string cookie = "XSRF-TOKEN=";
  cookie.append(capabilities.csrf_token.view());
  request.headers.push_back({"Cookie", Secret(std::move(cookie))});
  auto confirmation = read_answer<Confirmation>(map_submission_status(client, std::move(request), session));
  if (!confirmation) return fail(confirmation.error());
  // Only a confirmation of this very operation retires the entry: any other answer leaves
  // the sale queued, to be posted again under the same identifier.
  if (confirmation->operation_id != sale.operation_id || !valid_id(confirmation->order_id))
    return fail(SignInError::message(text::sale_check_failed));
  return static_cast<std::int64_t>(confirmation->order_id);
}

}  // namespace brovik::api
