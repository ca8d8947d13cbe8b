#pragma once
// The last fetched stock of each product variant per store, so that the product card shows
// the last known stock before, or without, a new fetch.
#include <cstdint>
#include <vector>

#include "model/stock.hpp"
#include "store/local_store.hpp"

namespace brovik {

inline constexpr std::size_t kMaxStockSnapshots = 500;  // in one save, and ids in one read
inline constexpr std::size_t kMaxStockLocationBytes = 4096;
// A snapshot row longer than this (in characters) is not read back.
inline constexpr std::size_t kMaxStockPayloadChars = 16'384;

// Stores the snapshots of one fetch for one store, replacing the earlier snapshot of each
// product; all of them or none.
StoreResult<void> save_stock_snapshots(LocalStore& store, std::int64_t store_id, const std::vector<Stock>& snapshots);

// The stored snapshots of `product_ids` in the order given; ids without one are left out.
StoreResult<std::vector<Stock>> read_stock_snapshot(LocalStore& store, std::int64_t store_id,
                                                    const std::vector<std::uint64_t>& product_ids);

}  // namespace brovik
