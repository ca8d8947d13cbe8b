#pragma once
// Sending the outbox: every completed sale was stored with an outbox entry before the buyer
// left; a sending pass posts the due ones to the web service as retail orders and retires an
// entry only once the service has confirmed its order. Every other outcome leaves the entry
// queued for a later attempt, its delay growing with each one (the store's ladder). A sale is
// posted at least once: when a confirmation is lost on the way back, the same sale goes again
// under the same operation identifier, which the service keys its orders on.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/request_bodies.hpp"
#include "api/session.hpp"
#include "model/sale.hpp"

namespace brovik::api {

// The outcome of a pass that was not stopped.
struct OutboxReport {
  SaleScope scope;                            // refreshed for the pass; the session's when nothing was due
  std::vector<std::uint64_t> sold_warehouses; // stores of the sales confirmed, each once, in first-confirmed order
  std::optional<std::string> error;           // the last failure that did not stop the pass
  std::uint64_t pending = 0;                  // outbox entries after the pass (at its start if nothing was posted)
  std::uint64_t sent = 0;                     // sales confirmed in this pass
  friend bool operator==(const OutboxReport&, const OutboxReport&) = default;
};

// One pass on the session in the slot. Stops with the error on SessionInvalid, a failure of
// the store, of the renewal, of the application data or of saving the session; ends early
// with a report when the service does not take sales at all; otherwise goes on sale by sale.
Result<OutboxReport, SignInError> send_sale_outbox(WorkerState& state);

// The submission settings, accepted only for version 1, "RUB" and a CSRF token of 16 to 128
// ASCII letters, digits and "-".
Result<Capabilities, SignInError> fetch_submission_capabilities(ApiClient& client, const AuthSession& session);

// Posts one sale; the service's order identifier once it confirmed this very operation.
Result<std::int64_t, SignInError> submit_order(ApiClient& client, const AuthSession& session,
                                               const Capabilities& capabilities, const Sale& sale);

// The order a sale becomes: the customer's texts trimmed, their local identifier left out.
OrderSubmission order_submission_of(const Sale& sale);

// Sends a request of the submission with the session's authorisation: no answer is "Нет связи
// с Brovik. Продажи сохранены ...", 401 SessionInvalid, 403 the sale-rights text for the
// signed-in account, 404 and 501 "... ещё не включён приём продаж ...", any other refusal
// "Brovik не подтвердил продажу. ...".
Result<ServiceReply, SignInError> map_submission_status(ApiClient& client, platform::HttpRequest request,
                                                        const AuthSession& session);

// Fault points of the pass (platform/test_seams.hpp), for the tests that kill it midway.
namespace fault {
inline constexpr std::string_view sale_attempt_recorded = "sale-attempt-recorded";
inline constexpr std::string_view sale_confirmed = "sale-confirmed";
}  // namespace fault

}  // namespace brovik::api
