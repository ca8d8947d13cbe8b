/*
 * Tests of add_customer and list_customers: names, phones and emails are trimmed of Unicode spaces
 * but refused for control characters, and the list is ordered by name and then id. They check that
 * validation runs before any SQL, that at most 10,000 customers can be added or listed, and that a
 * stored field that is not text fails the whole list.
 */
#include <gtest/gtest.h>

#include "model/texts.hpp"
#include "store/customers.hpp"
#include "store/texts.hpp"
#include "store_fixture.hpp"

namespace brovik {
namespace {

using testing::RawDb;

class CustomersTest : public testing::StoreTest {
 protected:
  // `count` customers named c00001, c00002, ... stored behind the store's back.
  void fill(int count) {
    // fill(3) stores c00001, c00002 and c00003 with empty phone and email.
    RawDb(db_path()).exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<" +
                          std::to_string(count) +
                          ") INSERT INTO customers(name,phone,email) SELECT printf('c%05d',x),'','' FROM n;");
  }
};

using testing::message;

TEST_F(CustomersTest, AddedCustomerIsTrimmedAndListedByNameThenId) {
  auto store = open();
  const auto anna = add_customer(store, Customer{999, "\u3000 Анна\u00A0", " +7 900 000-00-00 ", " a@b.ru\t"});
  ASSERT_FALSE(anna.has_value());  // a tab is a control character, even where trimming would take it
  EXPECT_EQ(anna.error(), message(text::invalid_customer));

  // The id passed in is ignored: the stored customer gets id 1.
  const auto first =
      add_customer(store, Customer{999, "\u3000 Анна\u00A0", " +7 900 000-00-00 ", "\u00A0a@b.ru\u2003"});
  ASSERT_TRUE(first.has_value()) << first.error().display();
  EXPECT_EQ(*first, (Customer{1, "Анна", "+7 900 000-00-00", "a@b.ru"}));
  const auto second = add_customer(store, Customer{0, "Zoe", "", ""}).value();
  const auto third = add_customer(store, Customer{0, "Анна", "2", ""}).value();
  const auto fourth = add_customer(store, Customer{0, "Boris", "", ""}).value();

  // Latin capitals come before Cyrillic letters; equal names by id.
  const std::vector<Customer> expected = {fourth, second, *first, third};
  EXPECT_EQ(list_customers(store).value(), expected);
}

TEST_F(CustomersTest, InvalidCustomerIsRefusedBeforeAnySql) {
  auto store = open();
  // With the table gone, any statement fails; only blank names, refused before SQL, keep the
  // invalid_customer text.
  RawDb(db_path()).exec("DROP TABLE customers;");
  for (const std::string_view name : {"  ", "", "\u3000"}) {
    SCOPED_TRACE(name);
    const auto added = add_customer(store, Customer{0, std::string(name), "", ""});
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error(), message(text::invalid_customer));
  }
  // A valid name reaches SQL and meets the dropped table.
  EXPECT_EQ(add_customer(store, Customer{0, "Анна", "", ""}).error(), store_failure());
}

TEST_F(CustomersTest, TenThousandCustomersAtMost) {
  auto store = open();
  fill(9'999);
  // With 9,999 stored, this one makes 10,000 and is still accepted.
  ASSERT_TRUE(add_customer(store, Customer{0, "Последний", "", ""}).has_value());
  EXPECT_EQ(add_customer(store, Customer{0, "Лишний", "", ""}).error(), message(text::customer_limit_reached));
  EXPECT_EQ(list_customers(store).value().size(), 10'000u);

  // A 10,001st row written directly fails the list as a whole rather than being cut off.
  RawDb(db_path()).exec("INSERT INTO customers(name,phone,email) VALUES ('behind the back','','');");
  EXPECT_EQ(list_customers(store).error(), message(text::local_customers_too_many));
}

TEST_F(CustomersTest, RowThatIsNotTextFailsTheList) {
  for (const std::string_view bad : {"X'4142'", "CAST(X'C328' AS TEXT)"}) {
    SCOPED_TRACE(bad);
    // Each value gets a new database, so the bad phone is the only bad row.
    std::filesystem::remove_all(account_folder(15, 204));
    auto store = open();
    fill(3);
    RawDb(db_path()).exec("INSERT INTO customers(name,phone,email) VALUES ('n'," + std::string(bad) + ",'');");
    EXPECT_EQ(list_customers(store).error(), store_failure());
  }
}

}  // namespace
}  // namespace brovik
