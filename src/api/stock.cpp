#include "api/stock.hpp"

#include <algorithm>
#include <unordered_set>

#include "api/account.hpp"
#include "api/cabinet_url.hpp"
#include "api/reply.hpp"
#include "api/texts.hpp"
#include "base/limits.hpp"

namespace brovik::api {
namespace {

constexpr std::string_view kStockPath = "api/wms/stock/find";
constexpr std::size_t kMaxLocationBytes = 4096;

bool request_admitted(const SaleScope& scope, std::uint64_t warehouse_id, const std::vector<std::uint64_t>& ids) {
  return scope_store(scope, warehouse_id) != nullptr && !ids.empty() && ids.size() <= kMaxStockProductIds &&
         std::all_of(ids.begin(), ids.end(), [](std::uint64_t id) { return valid_id(id); });
}

// warehouseId, page, limit, count, then productIds once per product in the order asked.
std::string stock_query(std::uint64_t warehouse_id, const std::vector<std::uint64_t>& ids) {
  std::string query = "?warehouseId=" + std::to_string(warehouse_id) + "&page=1&limit=500&count=false";
  for (const std::uint64_t id : ids) query += "&productIds=" + std::to_string(id);
  return query;
}

Result<std::vector<Stock>, SignInError> accepted_rows(const StockPage& page, std::uint64_t warehouse_id,
                                                      const std::vector<std::uint64_t>& ids, UnixClock clock) {
  const std::unordered_set<std::uint64_t> asked(ids.begin(), ids.end());
  std::unordered_set<std::uint64_t> answered;
  std::vector<Stock> rows;
  for (const StockProduct& row : page.rows) {
    if (!asked.contains(row.id) || !answered.insert(row.id).second)
      return fail(SignInError::message(text::stock_answer_invalid));
    if (!row.stock) continue;
    std::optional<std::string> location;
    if (row.cell && row.cell->warehouse_id == warehouse_id) location = cell_location(*row.cell);
    if (location && location->size() > kMaxLocationBytes) return fail(SignInError::message(text::stock_cell_invalid));
    rows.push_back(Stock{row.id, *row.stock, row.reserved.value_or(0), std::move(location), clock()});
  }
  return rows;
}

}  // namespace

std::optional<std::string> cell_location(const StockCell& cell) { return cell.full_name ? cell.full_name : cell.name; }

Result<StockPage, SignInError> fetch_stock_page(ApiClient& client, platform::HttpRequest request,
                                                const AuthSession& session) {
  auto reply = map_operation_status(client, std::move(request), session, RightsOn403::CheckUser);
  if (!reply) return fail(reply.error());
  auto body = read_response_capped(std::move(reply).value());
  if (!body) return fail(body.error());
  return read_reply<StockPage>(body->view());
}

Result<StockFetch, SignInError> fetch_stock(WorkerState& state, std::uint64_t warehouse_id,
                                            const std::vector<std::uint64_t>& product_ids) {
  return with_session(state, [&](AuthSession& session) -> Result<StockFetch, SignInError> {
    if (auto renewed = refresh_session(state, session); !renewed) return fail(renewed.error());
    if (!session.scope) return fail(SignInError::session_invalid());
    if (!request_admitted(*session.scope, warehouse_id, product_ids))
      return fail(SignInError::message(text::stock_request_refused));
    if (!state.client) return fail(state.client.error());
    auto url = resolve_api_path(session.base_url, kStockPath);
    if (!url) return fail(url.error());
    platform::HttpRequest request;
    request.url = *url + stock_query(warehouse_id, product_ids);
    auto page = fetch_stock_page(*state.client, std::move(request), session);
    if (!page) return fail(page.error());
    auto rows = accepted_rows(*page, warehouse_id, product_ids, state.clock);
    if (!rows) return fail(rows.error());
    return StockFetch{*session.scope, std::move(rows).value()};
  });
}

}  // namespace brovik::api
