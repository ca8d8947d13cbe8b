#pragma once
// The outbox: sales recorded but not yet confirmed by the web service. The sending pass takes
// the due sales, pushes each one's next attempt back before it sends it, and removes it once
// the service has given it an identifier.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/sale.hpp"
#include "store/local_store.hpp"

namespace brovik {

// One sale of the sales window with its sending state.
struct SaleQueueRow {
  std::string number;
  std::int64_t total_minor = 0;
  std::optional<std::int64_t> remote_id;  // none until the service confirmed the sale
  std::uint32_t attempts = 0;             // 0 once sent
  std::int64_t next_attempt = 0;          // Unix seconds; 0 once sent
  friend bool operator==(const SaleQueueRow&, const SaleQueueRow&) = default;
};

// One due entry of the outbox: its sale, verified and of the file's account, or why that
// entry's sale could not be read or checked. The number is the entry's own key, so a damaged
// sale can still be rescheduled without being read.
struct DueSale {
  std::string number;
  StoreResult<Sale> sale;
};

// Up to 10 entries due at `now` (Unix seconds), oldest receipt first. A damaged entry is a
// failure of that entry alone, so it never holds back the sales behind it; a failed query, or
// a file without its account, fails the call.
StoreResult<std::vector<DueSale>> due_outbox_sales(LocalStore& store, std::uint64_t now);

// Counts one more attempt and makes the sale due again after 15 s, doubling with each
// attempt up to 15 min.
StoreResult<void> schedule_sale_retry(LocalStore& store, std::string_view number, std::uint64_t now);

// Keeps the service's identifier of the sale and takes it out of the outbox. The same
// identifier again changes nothing; another one is refused.
StoreResult<void> mark_sale_sent(LocalStore& store, std::string_view number, std::int64_t remote_id);

StoreResult<std::int64_t> count_outbox(LocalStore& store);

// The 100 newest sales of the store, sent and unsent.
StoreResult<std::vector<SaleQueueRow>> list_recent_sales(LocalStore& store, std::int64_t warehouse_id);

}  // namespace brovik
