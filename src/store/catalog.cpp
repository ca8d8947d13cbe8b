#include "store/catalog.hpp"

#include <string>
#include <unordered_set>

#include "base/texts.hpp"
#include "model/json/json.hpp"
#include "model/json/reader.hpp"
#include "model/texts.hpp"
#include "store/settings.hpp"
#include "store/texts.hpp"

namespace brovik {

namespace {

// The JSON text of every product, in list order, once the whole list has passed its checks.
StoreResult<std::vector<std::string>> checked_payloads(const std::vector<Product>& products) {
  if (products.size() > kMaxCatalogProducts) return fail(SignInError::message(text::catalog_too_many_products));
  CatalogSizeBudget budget;
  std::unordered_set<std::uint64_t> seen;
  seen.reserve(products.size());
  std::vector<std::string> payloads;
  payloads.reserve(products.size());
  for (const Product& product : products) {
    if (auto card = validate_product_card(product); !card) return fail(SignInError::message(card.error()));
    auto payload = json::to_json(product);
    if (!payload) return fail(SignInError::message(text::unsupported_format));
    // A card within its limits can still grow past the read cap once its quotes and control
    // characters are escaped, and texts that are not UTF-8 could not be read at all: either
    // would make every later load fail, so such a card is refused like any invalid one.
    if (sql::text_length(*payload) > kMaxCatalogPayloadChars || !json::valid_utf8(*payload))
      return fail(SignInError::message(text::invalid_product_card));
    if (!budget.add(product)) return fail(SignInError::message(text::catalog_too_large));
    if (!seen.insert(product.id).second) return fail(SignInError::message(text::catalog_duplicate_products));
    payloads.push_back(std::move(*payload));
  }
  return payloads;
}

sql::SqlResult<void> write_catalog(LocalStore& store, const std::vector<Product>& products,
                                   const std::vector<std::string>& payloads, std::uint64_t imported_at) {
  sql::Connection& db = store.connection();
  auto tx = sql::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  if (auto cleared = sql::execute_with_params(db, "DELETE FROM catalog", {}); !cleared) return fail(cleared.error());
  auto insert = sql::prepare_statement(db, "INSERT INTO catalog(product_id,payload) VALUES (?1,?2)");
  if (!insert) return fail(insert.error());
  for (std::size_t i = 0; i < products.size(); ++i) {
    if (auto b = insert->bind(1, static_cast<std::int64_t>(products[i].id)); !b) return fail(b.error());
    if (auto b = insert->bind(2, payloads[i]); !b) return fail(b.error());
    if (auto done = sql::step_execute(db, *insert); !done) return fail(done.error());
    insert->reset();
  }
  if (auto stamped = write_catalog_updated(store, std::to_string(imported_at)); !stamped) return fail(stamped.error());
  return tx->commit();
}

}  // namespace

StoreResult<void> replace_catalog(LocalStore& store, const std::vector<Product>& products, std::uint64_t imported_at) {
  auto payloads = checked_payloads(products);
  if (!payloads) return fail(std::move(payloads).error());
  if (!write_catalog(store, products, *payloads, imported_at)) return fail(store_failure());
  return {};
}

StoreResult<std::vector<Product>> load_catalog(LocalStore& store) {
  auto stmt = sql::prepare_statement(
      store.connection(),
      "SELECT CASE WHEN length(payload)<=?2 THEN payload ELSE NULL END FROM catalog ORDER BY product_id LIMIT ?1");
  if (!stmt || !stmt->bind(1, static_cast<std::int64_t>(kMaxCatalogProducts + 1)) ||
      !stmt->bind(2, static_cast<std::int64_t>(kMaxCatalogPayloadChars)))
    return fail(store_failure());
  std::vector<Product> products;
  CatalogSizeBudget budget;
  for (;;) {
    auto row = sql::next_row(*stmt);
    if (!row) return fail(store_failure());
    if (!*row) break;
    const auto payload = stmt->text(0);
    if (!payload) return fail(store_failure());
    auto product = json::from_json_text<Product>(*payload);
    if (!product) return fail(SignInError::message(text::unsupported_format));
    if (auto card = validate_product_card(*product); !card) return fail(SignInError::message(card.error()));
    if (!budget.add(*product)) return fail(SignInError::message(text::local_catalog_too_large));
    products.push_back(std::move(*product));
  }
  if (products.size() > kMaxCatalogProducts) return fail(SignInError::message(text::local_catalog_too_many_products));
  return products;
}

}  // namespace brovik
