#pragma once
// The records on the road of one cash sale in the store of client 15 and user 204: a cart,
// the checkout intent that pays it and the sale its receipt makes. Each passes every check.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/intent.hpp"
#include "model/sale.hpp"
#include "store_fixture.hpp"

namespace brovik::testing {

inline constexpr std::uint64_t kRoadClient = 15;
inline constexpr std::uint64_t kRoadUser = 204;
inline constexpr std::uint64_t kRoadStore = 7;
inline constexpr std::uint64_t kRoadOrganization = 3;

inline Product road_product(std::uint64_t id, std::string name, std::int64_t price) {
  Product p;
  p.id = id;
  p.name = std::move(name);
  p.article = "A-" + std::to_string(id);
  p.barcodes = {"46" + std::to_string(1000000 + id)};
  p.reference_price_minor = price;
  p.details.organization_id = kRoadOrganization;
  p.details.marked = false;
  p.details.size = "M";
  p.details.attributes = {{"Цвет", "синий"}};
  return p;
}

// 2 x 150.00 and 1 x 5.00.
inline std::vector<CartLine> road_lines() {
  return {{road_product(10, "Футболка", 15000), 2}, {road_product(11, "Носки", 500), 1}};
}

inline std::int64_t cart_total(const std::vector<CartLine>& lines) {
  std::int64_t total = 0;
  for (const CartLine& l : lines) total += l.quantity * l.product.reference_price_minor.value_or(0);
  return total;
}

inline Intent road_intent(std::vector<CartLine> lines = road_lines(), std::optional<Customer> customer = {},
                          std::string operation_id = "0123456789abcdef0123456789abcdef") {
  Intent in;
  in.operation_id = std::move(operation_id);
  in.client_id = kRoadClient;
  in.user_id = kRoadUser;
  in.warehouse_id = kRoadStore;
  in.organization_id = kRoadOrganization;
  in.seller_inn = "7707083893";
  in.created_at = 1'700'000'000;
  in.total_minor = cart_total(lines);
  in.draft = {std::move(lines), std::move(customer)};
  in.tender = Tender::Cash;
  in.received_minor = in.total_minor;
  in.config.serial = "00106707128553";
  in.config.cashier = "Иванова А.";
  in.settings = {checkout::TaxSystem::SimplifiedIncome, checkout::VatRate::None, true};
  return in;
}

// The sale the register's receipt number `document` makes of the intent, a minute later.
inline Sale road_sale(const Intent& in, std::uint64_t document = 1) {
  Sale s;
  s.operation_id = in.operation_id;
  s.client_id = in.client_id;
  s.user_id = in.user_id;
  s.warehouse_id = in.warehouse_id;
  s.organization_id = in.organization_id;
  s.occurred_at = in.created_at + 60;
  for (const CartLine& l : in.draft.lines)
    s.lines.push_back({l.product.id, l.quantity, l.product.reference_price_minor.value_or(0)});
  s.customer = in.draft.customer;
  s.total_minor = in.total_minor;
  s.fiscal = {"00106707128553", "9999078900012345", document, "1234567890", 12};
  s.number = sale_number(s.fiscal);
  return s;
}

// An operation id of 32 hexadecimal digits made from a small number.
inline std::string operation_id_of(unsigned n) {
  std::string hex = "00000000000000000000000000000000";
  for (int i = 31; i >= 0 && n != 0; --i, n >>= 4) hex[static_cast<std::size_t>(i)] = "0123456789abcdef"[n & 15];
  return hex;
}

// `count` placeholder sales waiting in the outbox, numbered S1, S2, ...
inline void fill_outbox(RawDb& db, int count) {
  db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(count) +
          ") INSERT INTO sales(number,operation_id,warehouse_id,total_minor,payload,created_at) "
          "SELECT 'S'||i,'op'||i,99,100,'{}',i FROM n");
  db.exec("INSERT INTO sale_outbox SELECT number,0,0 FROM sales WHERE number LIKE 'S%'");
}

}  // namespace brovik::testing
