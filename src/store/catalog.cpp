#include "store/catalog.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/json/json.hpp"
#include "model/json/reader.hpp"
#include "model/texts.hpp"
#include "store/settings.hpp"
#include "store/stored_rows.hpp"
#include "store/texts.hpp"

namespace brovik {

namespace {

// The JSON texts of every product, in list order, packed into blocks of a mebibyte: a text of
// its own for each of 50,000 products costs more in the allocator than writing them does, and
// one text for all of them would be a fresh mapping of 40 MB to fault in at every import.
class Payloads {
 public:
  explicit Payloads(std::size_t count) { texts_.reserve(count); }
  // A copy's texts would still be the original's.
  Payloads(const Payloads&) = delete;
  Payloads& operator=(const Payloads&) = delete;
  Payloads(Payloads&&) = default;
  Payloads& operator=(Payloads&&) = default;
  void add(std::string_view text) {
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < text.size()) {
      blocks_.emplace_back().reserve(std::max(kBlockBytes, text.size()));
    }
    std::string& block = blocks_.back();
    const std::size_t at = block.size();
    block.append(text);  // within its room: the texts already taken from it stay where they are
    texts_.emplace_back(block.data() + at, text.size());
  }
  std::string_view operator[](std::size_t i) const { return texts_[i]; }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  std::vector<std::string> blocks_;
  std::vector<std::string_view> texts_;
};

// The products' texts once the whole list has passed its checks.
StoreResult<Payloads> checked_payloads(const std::vector<Product>& products) {
  if (products.size() > kMaxCatalogProducts) return fail(SignInError::message(text::catalog_too_many_products));
  CatalogSizeBudget budget;
  std::unordered_set<std::uint64_t> seen;
  seen.reserve(products.size());
  Payloads payloads(products.size());
  json::JsonBuffer scratch;
  for (const Product& product : products) {
    if (auto card = validate_product_card(product); !card) return fail(SignInError::message(card.error()));
    scratch.clear();
    json::BufferSink sink{scratch};
    json::JsonWriter<json::BufferSink> writer(sink);
    json::write_value(writer, product);
    const std::string_view payload = scratch.bytes();
    // A card within its limits can still grow past the read cap once its quotes and control
    // characters are escaped, and texts that are not UTF-8 could not be read at all: either
    // would make every later load fail, so such a card is refused like any invalid one. No
    // more bytes than the cap allows characters is within it, however they are counted.
    if ((payload.size() > kMaxCatalogPayloadChars && sql::text_length(payload) > kMaxCatalogPayloadChars) ||
        !json::valid_utf8(payload))
      return fail(SignInError::message(text::invalid_product_card));
    if (!budget.add(product)) return fail(SignInError::message(text::catalog_too_large));
    if (!seen.insert(product.id).second) return fail(SignInError::message(text::catalog_duplicate_products));
    payloads.add(payload);
  }
  return payloads;
}

sql::SqlResult<void> write_catalog(LocalStore& store, const std::vector<Product>& products,
                                   const Payloads& payloads, std::uint64_t imported_at) {
  sql::Connection& db = store.connection();
  auto tx = sql::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  if (auto cleared = sql::execute_with_params(db, "DELETE FROM catalog", {}); !cleared) return fail(cleared.error());
  auto insert = sql::prepare_statement(db, "INSERT INTO catalog(product_id,payload) VALUES (?1,?2)");
  if (!insert) return fail(insert.error());
  for (std::size_t i = 0; i < products.size(); ++i) {
    if (auto bound = insert->bind(1, static_cast<std::int64_t>(products[i].id)); !bound) return fail(bound.error());
    // The texts outlive the statement: SQLite reads them in place.
    if (auto bound = insert->bind_in_place(2, payloads[i]); !bound) return fail(bound.error());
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
  if (auto written = write_catalog(store, products, *payloads, imported_at); !written)
    return fail(store_failure(written.error()));
  return {};
}

StoreResult<std::vector<Product>> load_catalog(LocalStore& store) {
  auto stmt = prepare_bound(store.connection(), "SELECT payload FROM catalog ORDER BY product_id LIMIT ?1",
                            {static_cast<std::int64_t>(kMaxCatalogProducts + 1)});
  if (!stmt) return fail(stmt.error());
  // Room for as many rows as the statement can give: a list grown by doubling would move the
  // products it holds again and again and keep up to half of its room spare for as long as
  // the window keeps it. What a smaller catalogue leaves of that room is handed back below.
  std::vector<Product> products;
  products.reserve(kMaxCatalogProducts + 1);
  CatalogSizeBudget budget;
  auto walked = for_each_row(*stmt, [&](const sql::Statement& row) -> StoreResult<void> {
    // Read in its place: a failure drops the whole list anyway.
    Product& product = products.emplace_back();
    if (auto read = read_stored_into(row, 0, kMaxCatalogPayloadChars, product, validate_product_card); !read)
      return read;
    if (!budget.add(product)) return fail(SignInError::message(text::local_catalog_too_large));
    return {};
  });
  if (!walked) return fail(std::move(walked).error());
  if (products.size() > kMaxCatalogProducts) return fail(SignInError::message(text::local_catalog_too_many_products));
  if (products.capacity() - products.size() > products.size() / 8) products.shrink_to_fit();
  return products;
}

}  // namespace brovik
