#pragma once
// The stock of up to 500 products in one of the account's stores, fetched from the Brovik
// warehouse service and turned strictly into stock snapshots: only the products asked for,
// each at most once, locations only from the store asked about.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/session.hpp"
#include "api/stock_records.hpp"
#include "model/stock.hpp"

namespace brovik::api {

inline constexpr std::size_t kMaxStockProductIds = 500;

struct StockFetch {
  SaleScope scope;          // the session's, unchanged
  std::vector<Stock> rows;  // one per accepted answer row, in the answer's order
  friend bool operator==(const StockFetch&, const StockFetch&) = default;
};

// On the session in the slot, renewed first when needed. The store must be one of the
// scope's and 1 to 500 identifiers each from 1 to 2^63-1 are asked, else "Недоступный магазин
// или список товаров." before anything is asked of the service.
Result<StockFetch, SignInError> fetch_stock(WorkerState& state, std::uint64_t warehouse_id,
                                            const std::vector<std::uint64_t>& product_ids);

// Sends the stock request; a 403 for the signed-in account is "Недостаточно прав Brovik для
// просмотра остатков.".
Result<StockPage, SignInError> fetch_stock_page(ApiClient& client, platform::HttpRequest request,
                                                const AuthSession& session);

// The cell's full name, else its short name.
std::optional<std::string> cell_location(const StockCell& cell);

}  // namespace brovik::api
