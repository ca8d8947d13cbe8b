#pragma once
// A buyer attached to a cart and, through it, to a sale.
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "model/json/record.hpp"

namespace brovik {

struct Customer {
  std::uint64_t id = 0;  // the row in the local store; never sent to the web service
  std::string name;
  std::string phone;
  std::string email;
  friend bool operator==(const Customer&, const Customer&) = default;
};

// The one rule for every place that takes a customer in. Checks the texts as given: trimming
// for storage happens after this check, not instead of it.
Result<void, std::string> validate_customer(const Customer& customer);

}  // namespace brovik

namespace brovik::json {

template <>
struct RecordSpec<Customer> {
  static constexpr std::string_view name = "Customer";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("id", &Customer::id),
      required("name", &Customer::name),
      required("phone", &Customer::phone),
      required("email", &Customer::email),
  };
};

BROVIK_JSON_EXTERN_RECORD(Customer);

}  // namespace brovik::json
