#pragma once
// What the web service says the signed-in account may sell, condensed once from its
// application data: the account and user, its organisations and own stores, the employee's
// restrictions, the label templates, and the second until which the scope may be used. A
// plain value: the session keeps one, events carry copies, and the window and the checkout
// worker test their own copies without asking the server.
#include <cstdint>
#include <string>
#include <vector>

#include "api/account_records.hpp"
#include "labels/label_template.hpp"
#include "model/intent.hpp"

namespace brovik::api {

struct SaleScope {
  std::uint64_t client_id = 0;
  std::uint64_t user_id = 0;
  std::uint64_t expires_at = 0;  // the access token's expiry when built; renewal does not move it
  bool cashier_role = false;
  std::vector<StoreOrganization> organizations;  // as received
  std::vector<Warehouse> warehouses;             // the account's own stores only
  std::vector<labels::LabelTemplate> label_templates;
  EmployeeScope employee_scope;
  friend bool operator==(const SaleScope&, const SaleScope&) = default;
};

SaleScope build_sale_scope(const ApplicationData& data, std::uint64_t expires_at);

// The account's own store of that id; null when the scope lists none.
const Warehouse* scope_store(const SaleScope& scope, std::uint64_t warehouse_id);

// False when any role is "FULFILLMENT_CLIENT"; else true when one is "API", "USER", "ADMIN"
// or "WAREHOUSE"; exact and case-sensitive.
bool has_cashier_role(const std::vector<std::string>& roles);

// The parts of the sale test, each on its own, so that a later step (a resumed payment) can
// ask for just the account and the time.
bool scope_covers_account(const SaleScope& scope, std::uint64_t client_id, std::uint64_t user_id);
bool scope_unexpired(const SaleScope& scope, std::uint64_t now);

// Whether the scope admits the sale at Unix second `now` (the clock's reading, which is the
// largest value before 1970): role, account, time, store, employee restrictions, seller INN.
bool session_permits_sale_at(const SaleScope& scope, const Intent& intent, std::uint64_t now);
// The same at the clock's present reading.
bool session_permits_sale(const SaleScope& scope, const Intent& intent);

}  // namespace brovik::api
