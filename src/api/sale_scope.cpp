#include "api/sale_scope.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "labels/template_checks.hpp"
#include "platform/clock.hpp"

namespace brovik::api {
namespace {

constexpr std::size_t kTemplateEntriesLooked = 200;
constexpr std::size_t kTemplatesKept = 100;

bool own_store(const Warehouse& w, std::uint64_t client_id) {
  return w.id >= 1 && w.id <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) && !w.deleted &&
         !w.fbo_organization_id && (!w.service || *w.service == "NONE") && w.client_id == client_id;
}

// "type" is the text "PRODUCT" or a list that holds it.
bool product_label(const json::JsonValue& entry) {
  const auto* object = entry.object();
  if (object == nullptr) return false;
  const auto type = object->find("type");
  if (type == object->end()) return false;
  if (const auto* text = type->second.string()) return *text == "PRODUCT";
  if (const auto* list = type->second.array())
    return std::any_of(list->begin(), list->end(), [](const json::JsonValue& v) {
      const auto* text = v.string();
      return text != nullptr && *text == "PRODUCT";
    });
  return false;
}

std::vector<labels::LabelTemplate> product_templates(const std::optional<std::vector<json::JsonValue>>& labels) {
  std::vector<labels::LabelTemplate> kept;
  if (!labels) return kept;
  const std::size_t looked = std::min(labels->size(), kTemplateEntriesLooked);
  for (std::size_t i = 0; i < looked && kept.size() < kTemplatesKept; ++i) {
    const json::JsonValue& entry = (*labels)[i];
    if (!product_label(entry)) continue;
    auto label = labels::label_template_from_value(entry);
    if (!label || !labels::validate_label_template(*label)) continue;
    kept.push_back(std::move(label).value());
  }
  return kept;
}

template <class Set>
bool restricts_out(const std::optional<Set>& set, std::uint64_t id) {
  return set && !set->contains(id);
}

}  // namespace

SaleScope build_sale_scope(const ApplicationData& data, std::uint64_t expires_at) {
  SaleScope scope;
  const User& user = data.user;
  scope.client_id = user.client.client_id;
  scope.user_id = user.user_id;
  scope.expires_at = expires_at;
  scope.cashier_role = has_cashier_role(user.roles);
  scope.organizations = user.client.client_organizations;
  scope.employee_scope = user.scope;
  for (const Warehouse& w : data.warehouses)
    if (own_store(w, scope.client_id)) scope.warehouses.push_back(w);
  scope.label_templates = product_templates(data.labels);
  return scope;
}

const Warehouse* scope_store(const SaleScope& scope, std::uint64_t warehouse_id) {
  for (const Warehouse& store : scope.warehouses)
    if (store.id == warehouse_id) return &store;
  return nullptr;
}

bool has_cashier_role(const std::vector<std::string>& roles) {
  const auto any = [&](std::initializer_list<std::string_view> names) {
    return std::any_of(roles.begin(), roles.end(), [&](const std::string& role) {
      return std::find(names.begin(), names.end(), role) != names.end();
    });
  };
  if (any({"FULFILLMENT_CLIENT"})) return false;
  return any({"API", "USER", "ADMIN", "WAREHOUSE"});
}

bool scope_covers_account(const SaleScope& scope, std::uint64_t client_id, std::uint64_t user_id) {
  return scope.client_id == client_id && scope.user_id == user_id;
}

bool scope_unexpired(const SaleScope& scope, std::uint64_t now) {
  // The clock's reading before 1970 is the largest value, which no expiry exceeds.
  return now != std::numeric_limits<std::uint64_t>::max() && now < scope.expires_at;
}

bool session_permits_sale_at(const SaleScope& scope, const Intent& intent, std::uint64_t now) {
  if (!scope.cashier_role) return false;
  if (!scope_covers_account(scope, intent.client_id, intent.user_id)) return false;
  if (!scope_unexpired(scope, now)) return false;

  const bool store_admits = std::any_of(scope.warehouses.begin(), scope.warehouses.end(), [&](const Warehouse& w) {
    if (w.id != intent.warehouse_id) return false;
    return !w.organization_ids || w.organization_ids->empty() ||
           std::find(w.organization_ids->begin(), w.organization_ids->end(), intent.organization_id) !=
               w.organization_ids->end();
  });
  if (!store_admits) return false;

  const EmployeeScope& employee = scope.employee_scope;
  if (restricts_out(employee.warehouse_ids, intent.warehouse_id)) return false;
  if (!intent.draft.lines.empty()) {
    if (restricts_out(employee.organization_ids, intent.organization_id)) return false;
    if (employee.brand_ids) {
      for (const CartLine& line : intent.draft.lines) {
        const auto& brand = line.product.details.brand_id;
        if (!brand || !employee.brand_ids->contains(*brand)) return false;
      }
    }
  }

  return std::any_of(scope.organizations.begin(), scope.organizations.end(), [&](const StoreOrganization& o) {
    return o.id == intent.organization_id && o.organization && o.organization->inn &&
           *o.organization->inn == intent.seller_inn;
  });
}

bool session_permits_sale(const SaleScope& scope, const Intent& intent) {
  return session_permits_sale_at(scope, intent, platform::unix_now_secs());
}

}  // namespace brovik::api
