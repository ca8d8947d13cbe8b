#pragma once
// The bodies the workstation posts to the web service: the password sign-in and one
// completed sale as a retail order. Written compactly, every key in order, null for an
// absent optional value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/secret.hpp"
#include "model/json/record.hpp"

namespace brovik::api {

struct LoginRequest {
  std::string login;
  Secret password;
  std::optional<Secret> code;  // none when no two-factor code was entered
  friend bool operator==(const LoginRequest&, const LoginRequest&) = default;
};

struct SubmissionLine {
  std::uint64_t product_id = 0;
  std::uint32_t quantity = 0;
  std::int64_t unit_price_minor = 0;
  friend bool operator==(const SubmissionLine&, const SubmissionLine&) = default;
};

// The buyer as the order carries them; their local identifier is not sent.
struct SubmissionCustomer {
  std::string name;
  std::string phone;
  std::string email;
  friend bool operator==(const SubmissionCustomer&, const SubmissionCustomer&) = default;
};

// The register's requisites of the printed receipt.
struct SubmissionReceipt {
  std::string register_serial;
  std::string storage_serial;
  std::uint64_t document_number = 0;
  std::string fiscal_sign;
  std::uint64_t shift_number = 0;
  friend bool operator==(const SubmissionReceipt&, const SubmissionReceipt&) = default;
};

struct OrderSubmission {
  std::string operation_id;
  std::string number;
  std::uint64_t warehouse_id = 0;
  std::uint64_t organization_id = 0;
  std::uint64_t occurred_at = 0;  // Unix seconds
  std::int64_t total_minor = 0;
  std::vector<SubmissionLine> products;
  std::optional<SubmissionCustomer> customer;
  SubmissionReceipt receipt;
  friend bool operator==(const OrderSubmission&, const OrderSubmission&) = default;
};

// The body holds the password, so it only ever lives in a Secret.
Secret login_request_body(const LoginRequest& request);
std::string order_submission_body(const OrderSubmission& order);

}  // namespace brovik::api

namespace brovik::json {

template <>
struct RecordSpec<api::LoginRequest> {
  static constexpr std::string_view name = "LoginRequest";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("login", &api::LoginRequest::login),
      required("password", &api::LoginRequest::password),
      optional("code", &api::LoginRequest::code),
  };
};

template <>
struct RecordSpec<api::SubmissionLine> {
  static constexpr std::string_view name = "SubmissionLine";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("productId", &api::SubmissionLine::product_id),
      required("quantity", &api::SubmissionLine::quantity),
      required("unitPriceMinor", &api::SubmissionLine::unit_price_minor),
  };
};

template <>
struct RecordSpec<api::SubmissionCustomer> {
  static constexpr std::string_view name = "SubmissionCustomer";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("name", &api::SubmissionCustomer::name),
      required("phone", &api::SubmissionCustomer::phone),
      required("email", &api::SubmissionCustomer::email),
  };
};

template <>
struct RecordSpec<api::SubmissionReceipt> {
  static constexpr std::string_view name = "SubmissionReceipt";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("registerSerial", &api::SubmissionReceipt::register_serial),
      required("storageSerial", &api::SubmissionReceipt::storage_serial),
      required("documentNumber", &api::SubmissionReceipt::document_number),
      required("fiscalSign", &api::SubmissionReceipt::fiscal_sign),
      required("shiftNumber", &api::SubmissionReceipt::shift_number),
  };
};

template <>
struct RecordSpec<api::OrderSubmission> {
  static constexpr std::string_view name = "OrderSubmission";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("operationId", &api::OrderSubmission::operation_id),
      required("number", &api::OrderSubmission::number),
      required("warehouseId", &api::OrderSubmission::warehouse_id),
      required("organizationId", &api::OrderSubmission::organization_id),
      required("occurredAt", &api::OrderSubmission::occurred_at),
      required("totalMinor", &api::OrderSubmission::total_minor),
      required("products", &api::OrderSubmission::products),
      optional("customer", &api::OrderSubmission::customer),
      required("receipt", &api::OrderSubmission::receipt),
  };
};

}  // namespace brovik::json
