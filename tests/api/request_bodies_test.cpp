#include <gtest/gtest.h>

#include <string>

#include "api/reply_cases.hpp"
#include "api/request_bodies.hpp"

namespace brovik::api {
namespace {

using testing::secret;

TEST(LoginRequestBody, WritesTheThreeKeysInOrderWithNullForNoCode) {
  struct Case {
    std::string_view name;
    LoginRequest request;
    std::string_view body;
  };
  const Case cases[] = {
      {"no code", {"kassir@example.ru", secret("s3cret"), std::nullopt},
       R"({"login":"kassir@example.ru","password":"s3cret","code":null})"},
      {"with code", {"kassir@example.ru", secret("s3cret"), secret("123456")},
       R"({"login":"kassir@example.ru","password":"s3cret","code":"123456"})"},
      {"escapes and Cyrillic", {"Кассир", secret("p\"a\\s\ts/"), secret("")},
       R"({"login":"Кассир","password":"p\"a\\s\ts/","code":""})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(login_request_body(c.request).view(), c.body);
  }
}

TEST(LoginRequestBody, ALongPasswordIsWrittenWhole) {
  // The body outgrows its first allocation several times on the way.
  std::string password(4096, 'x');
  password[0] = '"';
  password[4095] = '\\';
  const LoginRequest request{std::string(256, 'l'), Secret(std::string_view(password)), std::nullopt};
  const std::string expected = R"({"login":")" + std::string(256, 'l') + R"(","password":"\")" +
                               std::string(4094, 'x') + R"(\\","code":null})";
  EXPECT_EQ(login_request_body(request).view(), expected);
}

OrderSubmission sale_order() {
  OrderSubmission o;
  o.operation_id = "0123456789abcdef0123456789abcdef";
  o.number = "9960440300123456-17";
  o.warehouse_id = 501;
  o.organization_id = 11;
  o.occurred_at = 1767000000;
  o.total_minor = 262500;
  o.products = {{9001, 2, 125000}, {9002, 1, 12500}};
  o.receipt = {"00106712345678", "9960440300123456", 17, "3522123456", 4};
  return o;
}

TEST(OrderSubmissionBody, WritesTheSaleAsTheServiceExpectsIt) {
  auto with_customer = sale_order();
  with_customer.customer = SubmissionCustomer{"Анна Петрова", "+79001234567", "anna@example.ru"};
  OrderSubmission extremes;
  extremes.number = "N";
  extremes.warehouse_id = 18446744073709551615ULL;
  extremes.total_minor = -9223372036854775807LL - 1;
  extremes.products = {{1, 4294967295U, -1}};
  struct Case {
    std::string_view name;
    OrderSubmission order;
    std::string_view body;
  };
  const Case cases[] = {
      {"without a customer", sale_order(),
       R"({"operationId":"0123456789abcdef0123456789abcdef","number":"9960440300123456-17","warehouseId":501,)"
       R"("organizationId":11,"occurredAt":1767000000,"totalMinor":262500,)"
       R"("products":[{"productId":9001,"quantity":2,"unitPriceMinor":125000},)"
       R"({"productId":9002,"quantity":1,"unitPriceMinor":12500}],"customer":null,)"
       R"("receipt":{"registerSerial":"00106712345678","storageSerial":"9960440300123456","documentNumber":17,)"
       R"("fiscalSign":"3522123456","shiftNumber":4}})"},
      {"with a customer", with_customer,
       R"({"operationId":"0123456789abcdef0123456789abcdef","number":"9960440300123456-17","warehouseId":501,)"
       R"("organizationId":11,"occurredAt":1767000000,"totalMinor":262500,)"
       R"("products":[{"productId":9001,"quantity":2,"unitPriceMinor":125000},)"
       R"({"productId":9002,"quantity":1,"unitPriceMinor":12500}],)"
       R"("customer":{"name":"Анна Петрова","phone":"+79001234567","email":"anna@example.ru"},)"
       R"("receipt":{"registerSerial":"00106712345678","storageSerial":"9960440300123456","documentNumber":17,)"
       R"("fiscalSign":"3522123456","shiftNumber":4}})"},
      {"limits of the number kinds", extremes,
       R"({"operationId":"","number":"N","warehouseId":18446744073709551615,"organizationId":0,"occurredAt":0,)"
       R"("totalMinor":-9223372036854775808,"products":[{"productId":1,"quantity":4294967295,"unitPriceMinor":-1}],)"
       R"("customer":null,"receipt":{"registerSerial":"","storageSerial":"","documentNumber":0,"fiscalSign":"",)"
       R"("shiftNumber":0}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(order_submission_body(c.order), c.body);
  }
}

}  // namespace
}  // namespace brovik::api
