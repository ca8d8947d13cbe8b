#pragma once
// The Dreamkas Viki Print register through the vendor's VikiDriver service, JSON over plain
// HTTP on 127.0.0.1 at the configured port. Each call builds its own client and drops it on
// return. Every entry reads the register's values first, and every command is followed by a
// read-back: the purchase reply alone never makes a receipt, it must agree with the values
// read afterwards.
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "fiscal/device_http.hpp"
#include "fiscal/sale.hpp"
#include "fiscal/shift.hpp"
#include "model/json/value.hpp"
#include "model/register_records.hpp"
#include "platform/http_client.hpp"

namespace brovik::fiscal {

// POSTs `body` to `path` and hands back the reply's JSON value, which is an object whose
// "error" is the integer 0; the device text or the format text otherwise. With a delivery, the
// request keeps its time-out and notes whether it ever left.
Result<json::JsonValue, std::string> viki_request(platform::HttpClient& client, const Config& config,
                                                  std::string_view path, const json::JsonValue& body,
                                                  Delivery* delivery = nullptr);

// The register's serial number (which must be `serial`) and shift state from a values reply.
Result<State, std::string> parse_viki_status(const json::JsonValue& reply, std::string_view serial);

// The purchase request's body for the intent, keys in byte order.
json::JsonValue viki_purchase_body(const Intent& intent);

// Status, open shift or close shift, each request within what is left of the budget.
ShiftResult viki_job(const FiscalJob& job, const JobBudget& budget, const BeforeShiftCommand& before_command);

SaleResult viki_sale(const Intent& intent, const SaleRequest& request);
// The wait before a purchase that got no answer may be settled by reading the register.
SettleWait viki_settle_wait();
Result<Reconciliation, std::string> viki_reconcile(const Intent& intent, const DocumentStart& recorded);

}  // namespace brovik::fiscal
