#pragma once
// A sale scope that admits one intent, as the web service would describe a cashier of its
// store: the account and user, the store with the intent's organisation, the organisation
// with the intent's INN, the cashier's role, and a time far off.
#include <cstdint>

#include "api/sale_scope.hpp"
#include "model/intent.hpp"

namespace brovik::testing {

// 2096-10-02, later than any run of the tests.
inline constexpr std::uint64_t kFarExpiry = 4'000'000'000;

inline api::SaleScope scope_admitting(const Intent& in) {
  api::SaleScope scope;
  scope.client_id = in.client_id;
  scope.user_id = in.user_id;
  scope.expires_at = kFarExpiry;
  scope.cashier_role = true;
  api::Warehouse store;
  store.id = in.warehouse_id;
  store.client_id = in.client_id;
  store.organization_ids = std::vector<std::uint64_t>{in.organization_id};
  scope.warehouses.push_back(store);
  scope.organizations.push_back({in.organization_id, api::OrganizationInfo{in.seller_inn}});
  return scope;
}

}  // namespace brovik::testing
