#include "store/customers.hpp"

#include <string>

#include "model/unicode_text.hpp"
#include "store/stored_rows.hpp"
#include "store/texts.hpp"

namespace brovik {

namespace {

std::optional<Customer> map_customer_row(const sql::Statement& row) {
  const auto id = row.integer(0);
  const auto name = row.text(1);
  const auto phone = row.text(2);
  const auto email = row.text(3);
  if (!id || !name || !phone || !email) return std::nullopt;
  return Customer{static_cast<std::uint64_t>(*id), std::string(*name), std::string(*phone), std::string(*email)};
}

}  // namespace

StoreResult<Customer> add_customer(LocalStore& store, const Customer& customer) {
  if (auto valid = validate_customer(customer); !valid) return fail(SignInError::message(valid.error()));
  sql::Connection& db = store.connection();
  const auto stored = sql::query_integer(db, "SELECT COUNT(*) FROM customers");
  if (!stored) return fail(store_failure(stored.error()));
  if (*stored >= kMaxCustomers) return fail(SignInError::message(text::customer_limit_reached));

  Customer added{0, std::string(trim_white_space(customer.name)), std::string(trim_white_space(customer.phone)),
                 std::string(trim_white_space(customer.email))};
  auto inserted = sql::execute_with_params(db, "INSERT INTO customers(name,phone,email) VALUES (?1,?2,?3)",
                                           {sql::SqlValue(added.name), sql::SqlValue(added.phone), sql::SqlValue(added.email)});
  if (!inserted) return fail(store_failure(inserted.error()));
  added.id = static_cast<std::uint64_t>(sqlite3_last_insert_rowid(db.get()));
  return added;
}

StoreResult<std::vector<Customer>> list_customers(LocalStore& store) {
  auto stmt = prepare_bound(store.connection(), "SELECT id,name,phone,email FROM customers ORDER BY name,id LIMIT 10001");
  if (!stmt) return fail(stmt.error());
  std::vector<Customer> customers;
  auto walked = for_each_row(*stmt, [&](const sql::Statement& row) -> StoreResult<void> {
    auto customer = map_customer_row(row);
    if (!customer) return fail(store_failure({SQLITE_MISMATCH}));
    customers.push_back(std::move(*customer));
    return {};
  });
  if (!walked) return fail(std::move(walked).error());
  if (customers.size() > static_cast<std::size_t>(kMaxCustomers))
    return fail(SignInError::message(text::local_customers_too_many));
  return customers;
}

}  // namespace brovik
