#pragma once
// The web service's answer to a stock request: one row per product, each perhaps naming
// the storage cell that holds it. Read only, by the byte reader; keys in camelCase.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/json/record.hpp"

namespace brovik::api {

struct StockCell {
  std::optional<std::uint64_t> warehouse_id;
  std::optional<std::string> name;
  std::optional<std::string> full_name;
  friend bool operator==(const StockCell&, const StockCell&) = default;
};

struct StockProduct {
  std::uint64_t id = 0;
  std::optional<std::int64_t> stock;
  std::optional<std::int64_t> reserved;
  std::optional<StockCell> cell;
  friend bool operator==(const StockProduct&, const StockProduct&) = default;
};

struct StockPage {
  std::vector<StockProduct> rows;
  friend bool operator==(const StockPage&, const StockPage&) = default;
};

}  // namespace brovik::api

namespace brovik::json {

template <>
struct RecordSpec<api::StockCell> {
  static constexpr std::string_view name = "StockCell";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      optional("warehouseId", &api::StockCell::warehouse_id),
      optional("name", &api::StockCell::name),
      optional("fullName", &api::StockCell::full_name),
  };
};

template <>
struct RecordSpec<api::StockProduct> {
  static constexpr std::string_view name = "StockProduct";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("id", &api::StockProduct::id),
      optional("stock", &api::StockProduct::stock),
      optional("reserved", &api::StockProduct::reserved),
      optional("cell", &api::StockProduct::cell),
  };
};

template <>
struct RecordSpec<api::StockPage> {
  static constexpr std::string_view name = "StockPage";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{required("rows", &api::StockPage::rows)};
};

}  // namespace brovik::json
