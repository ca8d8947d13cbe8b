#pragma once
// One product's stock in one store as last fetched from the web service. Kept only locally,
// so the product card shows the last known stock before, or without, a new fetch. The store
// is the key the record is kept under, not a field of it.
#include <cstdint>
#include <optional>
#include <string>

#include "model/json/record.hpp"

namespace brovik {

struct Stock {
  std::uint64_t product_id = 0;  // the variant
  std::int64_t quantity = 0;
  std::int64_t reserved = 0;
  std::optional<std::string> location;  // the cell in the store, when one is known
  std::uint64_t updated_at = 0;         // Unix seconds of the fetch
  friend bool operator==(const Stock&, const Stock&) = default;
};

}  // namespace brovik

namespace brovik::json {

template <>
struct RecordSpec<Stock> {
  static constexpr std::string_view name = "Stock";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("product_id", &Stock::product_id),
      required("quantity", &Stock::quantity),
      required("reserved", &Stock::reserved),
      optional("location", &Stock::location),
      required("updated_at", &Stock::updated_at),
  };
};

BROVIK_JSON_EXTERN_RECORD(Stock);

}  // namespace brovik::json
