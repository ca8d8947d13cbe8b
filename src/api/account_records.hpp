#pragma once
// The web service's answers about the signed-in account: tokens, the user with the account
// and the employee's scope, the account's warehouses and label definitions, and the answers
// of a sale submission. Read only, by the byte reader; keys in camelCase.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/secret.hpp"
#include "model/json/record.hpp"

namespace brovik::api {

// The successful answer of every sign-in and of a token renewal.
struct Tokens {
  Secret access_token;
  Secret refresh_token;
  std::uint64_t access_token_expires_in = 0;   // seconds from the answer
  std::uint64_t refresh_token_expires_in = 0;  // seconds from the answer
  std::string token_type;
  friend bool operator==(const Tokens&, const Tokens&) = default;
};

// The account's own server; `name` is its address as URL text, checked before any use.
struct Host {
  std::string name;
  friend bool operator==(const Host&, const Host&) = default;
};

struct OrganizationInfo {
  std::optional<std::string> inn;
  friend bool operator==(const OrganizationInfo&, const OrganizationInfo&) = default;
};

struct StoreOrganization {
  std::uint64_t id = 0;
  std::optional<OrganizationInfo> organization;
  friend bool operator==(const StoreOrganization&, const StoreOrganization&) = default;
};

// The seller's account.
struct Cabinet {
  std::uint64_t client_id = 0;
  std::vector<StoreOrganization> client_organizations;  // a missing key reads as none of them
  std::optional<Host> host;
  friend bool operator==(const Cabinet&, const Cabinet&) = default;
};

// What the employee may work with. None leaves that dimension unrestricted; an empty set
// admits nothing.
struct EmployeeScope {
  std::optional<std::set<std::uint64_t>> organization_ids;
  std::optional<std::set<std::uint64_t>> warehouse_ids;
  std::optional<std::set<std::uint64_t>> brand_ids;
  friend bool operator==(const EmployeeScope&, const EmployeeScope&) = default;
};

// The signed-in user. The keys of the scope stand beside "userId" in the same object.
struct User {
  std::uint64_t user_id = 0;
  std::vector<std::string> roles;
  Cabinet client;
  EmployeeScope scope;
  // Reading state only: which of the scope's keys have come, so that a second one, even
  // after a null, is refused.
  std::uint8_t scope_keys_read = 0;
  friend bool operator==(const User& a, const User& b) {
    return a.user_id == b.user_id && a.roles == b.roles && a.client == b.client && a.scope == b.scope;
  }
};

struct Warehouse {
  std::optional<std::vector<std::uint64_t>> organization_ids;
  std::optional<std::uint64_t> fbo_organization_id;
  std::uint64_t id = 0;
  std::optional<std::string> name;
  std::optional<std::string> service;  // held as received
  bool deleted = false;
  std::optional<std::uint64_t> client_id;
  friend bool operator==(const Warehouse&, const Warehouse&) = default;
};

struct ApplicationData {
  User user;
  std::vector<Warehouse> warehouses;
  // The account's label definitions, uninterpreted here; none when the answer has none.
  std::optional<std::vector<json::JsonValue>> labels;
  friend bool operator==(const ApplicationData&, const ApplicationData&) = default;
};

// What the service accepts for posted sales.
struct Capabilities {
  std::uint32_t version = 0;
  std::string currency;
  Secret csrf_token;  // accompanies the next posted sale
  friend bool operator==(const Capabilities&, const Capabilities&) = default;
};

// The service's acknowledgement of one posted sale.
struct Confirmation {
  std::string operation_id;
  std::uint64_t order_id = 0;
  friend bool operator==(const Confirmation&, const Confirmation&) = default;
};

}  // namespace brovik::api

namespace brovik::json {

template <>
struct RecordSpec<api::Tokens> {
  static constexpr std::string_view name = "Tokens";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("accessToken", &api::Tokens::access_token),
      required("refreshToken", &api::Tokens::refresh_token),
      required("accessTokenExpiresIn", &api::Tokens::access_token_expires_in),
      required("refreshTokenExpiresIn", &api::Tokens::refresh_token_expires_in),
      required("tokenType", &api::Tokens::token_type),
  };
};

template <>
struct RecordSpec<api::Host> {
  static constexpr std::string_view name = "Host";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{required("name", &api::Host::name)};
};

template <>
struct RecordSpec<api::OrganizationInfo> {
  static constexpr std::string_view name = "OrganizationInfo";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{optional("inn", &api::OrganizationInfo::inn)};
};

template <>
struct RecordSpec<api::StoreOrganization> {
  static constexpr std::string_view name = "StoreOrganization";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("id", &api::StoreOrganization::id),
      optional("organization", &api::StoreOrganization::organization),
  };
};

template <>
struct RecordSpec<api::Cabinet> {
  static constexpr std::string_view name = "Cabinet";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("clientId", &api::Cabinet::client_id),
      defaulted("clientOrganizations", &api::Cabinet::client_organizations),
      optional("host", &api::Cabinet::host),
  };
};

template <>
struct RecordSpec<api::User> {
  static constexpr std::string_view name = "User";
  static constexpr UnknownKeys unknown = UnknownKeys::Hook;
  static constexpr bool object_only = true;
  static constexpr auto fields = std::tuple{
      required("userId", &api::User::user_id),
      defaulted("roles", &api::User::roles),
      required("client", &api::User::client),
  };

  // Every other key is read whole as a JSON value (so it must be well-formed and within the
  // nesting budget); the three scope keys are kept, the rest dropped.
  template <class R>
  static bool read_unknown(R& r, api::User& user, std::string_view key) {
    std::optional<std::set<std::uint64_t>>* target = nullptr;
    std::uint8_t bit = 0;
    if (key == "organizationIds") {
      target = &user.scope.organization_ids;
      bit = 1;
    } else if (key == "warehouseIds") {
      target = &user.scope.warehouse_ids;
      bit = 2;
    } else if (key == "brandIds") {
      target = &user.scope.brand_ids;
      bit = 4;
    }
    if (target == nullptr) {
      JsonValue dropped;
      return read_value(r, dropped);
    }
    if (user.scope_keys_read & bit) return r.fail("duplicate field `" + std::string(key) + "`");
    user.scope_keys_read |= bit;
    std::optional<std::vector<std::uint64_t>> ids;
    if (!read_value(r, ids)) return false;
    if (ids)
      target->emplace(ids->begin(), ids->end());
    else
      target->reset();
    return true;
  }
};

template <>
struct RecordSpec<api::Warehouse> {
  static constexpr std::string_view name = "Warehouse";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      optional("organizationIds", &api::Warehouse::organization_ids),
      optional("fboOrganizationId", &api::Warehouse::fbo_organization_id),
      required("id", &api::Warehouse::id),
      optional("name", &api::Warehouse::name),
      optional("service", &api::Warehouse::service),
      defaulted("deleted", &api::Warehouse::deleted),
      optional("clientId", &api::Warehouse::client_id),
  };
};

template <>
struct RecordSpec<api::ApplicationData> {
  static constexpr std::string_view name = "ApplicationData";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("user", &api::ApplicationData::user),
      required("warehouses", &api::ApplicationData::warehouses),
      // The array form may end after "warehouses".
      defaulted("labels", &api::ApplicationData::labels),
  };
};

template <>
struct RecordSpec<api::Capabilities> {
  static constexpr std::string_view name = "Capabilities";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("version", &api::Capabilities::version),
      required("currency", &api::Capabilities::currency),
      required("csrfToken", &api::Capabilities::csrf_token),
  };
};

template <>
struct RecordSpec<api::Confirmation> {
  static constexpr std::string_view name = "Confirmation";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("operationId", &api::Confirmation::operation_id),
      required("orderId", &api::Confirmation::order_id),
  };
};

}  // namespace brovik::json
