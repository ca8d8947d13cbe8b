#pragma once
// The shop's own customers, added from the customer picker and listed by it.
#include <cstdint>
#include <vector>

#include "model/customer.hpp"
#include "store/local_store.hpp"

namespace brovik {

inline constexpr std::int64_t kMaxCustomers = 10'000;

// Checks the customer as entered, then stores it with white space trimmed from both ends of
// its texts. Returns it as stored, with the id SQLite gave it (the given id is ignored).
StoreResult<Customer> add_customer(LocalStore& store, const Customer& customer);

// Every stored customer by name (byte order of the UTF-8 text), then by id.
StoreResult<std::vector<Customer>> list_customers(LocalStore& store);

}  // namespace brovik
