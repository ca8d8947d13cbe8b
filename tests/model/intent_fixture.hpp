#pragma once
// A checkout intent that passes every check, for tests to break one thing at a time.
#include <string>

#include "model/intent.hpp"

namespace brovik::testing {

inline Product sellable_product(std::uint64_t id, std::string name, std::int64_t price) {
  Product p;
  p.id = id;
  p.name = std::move(name);
  p.article = "A-" + std::to_string(id);
  p.reference_price_minor = price;
  p.details.organization_id = 4;
  p.details.marked = false;
  p.details.size = "M";
  return p;
}

// 2 x 150.00 + 1 x 5.00 in cash, 500.00 handed over.
inline Intent valid_intent() {
  Intent in;
  in.operation_id = "0123456789abcdef0123456789abcdef";
  in.client_id = 1;
  in.user_id = 2;
  in.warehouse_id = 3;
  in.organization_id = 4;
  in.seller_inn = "7707083893";
  in.created_at = 1'700'000'000;
  in.draft.lines = {{sellable_product(10, "Футболка", 15000), 2}, {sellable_product(11, "Носки", 500), 1}};
  in.total_minor = 30500;
  in.tender = Tender::Cash;
  in.received_minor = 50000;
  in.config.serial = "00106707128553";
  in.config.library = "/opt/atol/libfptr10.so";
  in.config.cashier = "Иванова А.";
  in.settings = {checkout::TaxSystem::SimplifiedIncome, checkout::VatRate::None, true};
  return in;
}

}  // namespace brovik::testing
