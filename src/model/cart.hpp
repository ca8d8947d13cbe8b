#pragma once
// The cart of one store: its lines and the customer chosen for the sale. A copy travels inside
// every checkout intent, so the receipt and the sale are built from exactly the confirmed cart.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "model/customer.hpp"
#include "model/json/record.hpp"
#include "model/product.hpp"

namespace brovik {

struct CartLine {
  Product product;  // a snapshot taken when the line was created; never refreshed
  std::uint32_t quantity = 0;
  friend bool operator==(const CartLine&, const CartLine&) = default;
};

struct Draft {
  std::vector<CartLine> lines;  // in the order the lines were created
  std::optional<Customer> customer;
  friend bool operator==(const Draft&, const Draft&) = default;
};

inline constexpr std::size_t kMaxCartLines = 500;
inline constexpr std::uint32_t kMaxLineQuantity = 9999;

// One more unit of `product`: the line with its id grows, else a new line is appended. Lines
// are told apart by product id alone. On failure the lines are left exactly as they were.
Result<void, std::string> add_cart_line(std::vector<CartLine>& lines, const Product& product);

// Whether the product of line `i` already stood on an earlier line: a cart names each product once.
bool product_repeats_earlier(std::span<const CartLine> lines, std::size_t i);

}  // namespace brovik

namespace brovik::json {

template <>
struct RecordSpec<CartLine> {
  static constexpr std::string_view name = "CartLine";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("product", &CartLine::product),
      required("quantity", &CartLine::quantity),
  };
};

template <>
struct RecordSpec<Draft> {
  static constexpr std::string_view name = "Draft";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("lines", &Draft::lines),
      defaulted("customer", &Draft::customer),  // a one-element array is a cart without customer
  };
};

BROVIK_JSON_EXTERN_RECORD(CartLine);
BROVIK_JSON_EXTERN_RECORD(Draft);

}  // namespace brovik::json
