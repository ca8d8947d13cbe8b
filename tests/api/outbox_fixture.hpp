#pragma once
// Sales of the demo account (5001, user 7001) recorded in its local store as the checkout
// worker records them: the draft saved, then the sale with its outbox entry. Products come
// from the stand-in's catalogue of that account, so the service takes the orders.
#include <gtest/gtest.h>

#include <string>

#include "model/sale.hpp"
#include "store/drafts.hpp"
#include "store/local_store.hpp"
#include "store/sales/record_sale.hpp"

namespace brovik::testing {

inline constexpr std::uint64_t kDemoClient = 5001;
inline constexpr std::uint64_t kDemoUser = 7001;

// An operation id of 32 hexadecimal digits made from a small number.
inline std::string demo_operation_id(unsigned n) {
  std::string hex(32, '0');
  hex[0] = 'a';
  for (int i = 31; i > 0 && n != 0; --i, n >>= 4) hex[static_cast<std::size_t>(i)] = "0123456789abcdef"[n & 15];
  return hex;
}

// Receipt `document` of store `warehouse`: 2 x 150.00 of product 100001 and 1 x 5.00 of 100002,
// made at second 1,700,000,000 + `document`.
inline Sale demo_sale(unsigned document, std::uint64_t warehouse = 11) {
  Sale s;
  s.operation_id = demo_operation_id(document);
  s.client_id = kDemoClient;
  s.user_id = kDemoUser;
  s.warehouse_id = warehouse;
  s.organization_id = 301;
  s.occurred_at = 1'700'000'000 + document;
  s.lines = {{100001, 2, 15000}, {100002, 1, 500}};
  s.total_minor = 30500;
  s.fiscal = {"00106707128553", "9999078900012345", document, "1234567890", 12};
  s.number = sale_number(s.fiscal);
  return s;
}

// The body the workstation posts for `demo_sale(document, warehouse)`, byte for byte.
inline std::string demo_order_body(unsigned document, std::uint64_t warehouse = 11) {
  const Sale s = demo_sale(document, warehouse);
  return R"({"operationId":")" + s.operation_id + R"(","number":")" + s.number + R"(","warehouseId":)" +
         std::to_string(warehouse) + R"(,"organizationId":301,"occurredAt":)" + std::to_string(s.occurred_at) +
         R"(,"totalMinor":30500,"products":[{"productId":100001,"quantity":2,"unitPriceMinor":15000},)"
         R"({"productId":100002,"quantity":1,"unitPriceMinor":500}],"customer":null,)"
         R"("receipt":{"registerSerial":"00106707128553","storageSerial":"9999078900012345","documentNumber":)" +
         std::to_string(document) + R"(,"fiscalSign":"1234567890","shiftNumber":12}})";
}

inline void record_demo_sale(const Sale& sale) {
  auto store = open_store(kDemoClient, kDemoUser);
  ASSERT_TRUE(store) << store.error().display();
  std::vector<CartLine> lines;
  for (const SaleLine& l : sale.lines) {
    Product p;
    p.id = l.product_id;
    p.name = "Товар " + std::to_string(l.product_id);
    p.reference_price_minor = l.unit_price_minor;
    p.details.marked = false;
    lines.push_back({std::move(p), l.quantity});
  }
  ASSERT_TRUE(save_draft(*store, static_cast<std::int64_t>(sale.warehouse_id), lines, sale.customer));
  const auto recorded = record_sale(*store, sale);
  ASSERT_TRUE(recorded) << recorded.error().display();
}

}  // namespace brovik::testing
