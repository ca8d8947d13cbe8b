#pragma once
// The store's catalogue as the window searches, groups and scans it: the products, never
// changed once built, and an index over them. Building it lower-cases every searched text and
// sorts every model's sizes (a tenth of a second or more for 50,000 products), so it is built off
// the window's thread (`CatalogBuild`, catalog_build.hpp) and the window only swaps the
// finished catalogue in. Every catalogue built gets a version of its own, never reused in the
// process, so that what was computed from one catalogue is never taken for another's.
//
// The rules themselves (a product's model, the order of models and of sizes, which products
// are the sizes of a card, what a search matches) are the free functions below; the index
// gives the same answers faster.
#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "model/product.hpp"

namespace brovik::app {

// The model a product belongs to in the grouped catalogue list.
struct GroupKey {
  enum class Kind : std::uint8_t { Family = 0, VariantGroup = 1, Single = 2 };
  Kind kind = Kind::Single;
  std::uint64_t id = 0;
  friend auto operator<=>(const GroupKey&, const GroupKey&) = default;
};

// By family, else by variant group, else the product alone.
GroupKey group_key(const Product& product);

// The order of two models in the grouped list, each named by its first product in catalogue
// order: that product's name byte by byte (a prefix first), then the kind, then the identifier.
std::strong_ordering compare_groups(const Product& first_of_a, const Product& first_of_b);

// The order of two sizes of one model: the size's ladder, number or text (`size_sort_key`),
// then the colour byte by byte, then the identifier.
std::strong_ordering compare_sizes(const Product& a, const Product& b);

// Whether `p` is one of the sizes the card of `card` lists: itself, the same family, or the
// same variant group where at least one of the two has no family.
bool is_related_product(const Product& p, const Product& card);

// The search text as the list compares it: trimmed of Unicode white space at both ends and
// lower-cased by the full mapping. Empty matches every product.
std::string normalize_query(std::string_view query);

// One product against a query already normalized: the query is found in the lower-cased
// name, article, size, colour or a characteristic's value, or in a barcode as stored.
bool product_matches_query(const Product& product, std::string_view normalized_query);

// How many sizes a card lists and asks the stock of.
inline constexpr std::size_t kMaxCardSizes = 500;

class Catalog {
  struct Key {};

 public:
  // Any thread; the products are kept in the order given, as copies made by that thread
  // (the ones given are freed before the index is built).
  static std::shared_ptr<const Catalog> build(std::vector<Product> products);
  // The catalogue before any is read; version 0.
  static const std::shared_ptr<const Catalog>& empty();

  explicit Catalog(Key) {}
  Catalog(const Catalog&) = delete;
  Catalog& operator=(const Catalog&) = delete;

  std::uint64_t version() const { return version_; }
  std::span<const Product> products() const { return products_; }
  std::size_t size() const { return products_.size(); }

  std::optional<std::uint32_t> index_of(std::uint64_t product_id) const;
  const Product* find(std::uint64_t product_id) const;

  // The sale's scan: the same answers as `find_product_by_barcode` over the products.
  Result<const Product*, std::string> find_by_barcode(std::string_view code) const;

  // The sizes of the card's product: the related products in catalogue order, the first
  // kMaxCardSizes of them. The card's product is among them when it is in this catalogue.
  std::vector<std::uint32_t> card_sizes(const Product& card) const;

  // ---- for the list (catalog_view.hpp) ----
  // The products among `among` (catalogue indices, ascending), or among all when null, whose
  // texts hold the normalized query, appended to `out` in catalogue order. Returns how many
  // products were looked at.
  std::size_t search(std::string_view normalized_query, const std::vector<std::uint32_t>* among,
                     std::vector<std::uint32_t>& out) const;
  std::size_t group_count() const { return group_keys_.size(); }
  // Groups are numbered in the order of the grouped list when every product matches: by their
  // first product's name rank, then by key (`key_position`).
  std::uint32_t group_of(std::uint32_t product) const { return group_of_[product]; }
  GroupKey group(std::uint32_t group) const { return group_keys_[group]; }
  // The group's position among all groups in the order of their keys.
  std::uint32_t key_position(std::uint32_t group) const { return key_pos_[group]; }
  std::uint32_t group_at_key_position(std::uint32_t position) const { return by_key_[position]; }
  // The group's first product in catalogue order, and that product's name rank.
  std::uint32_t first_of(std::uint32_t group) const { return first_of_[group]; }
  std::uint32_t group_name_rank(std::uint32_t group) const { return group_rank_[group]; }
  // The position of the product's name among all names in byte order; equal names, equal rank.
  std::uint32_t name_rank(std::uint32_t product) const { return name_rank_[product]; }
  // A group's products in size order.
  std::span<const std::uint32_t> members(std::uint32_t group) const {
    return std::span(members_).subspan(member_start_[group], member_start_[group + 1] - member_start_[group]);
  }
  std::optional<std::uint32_t> find_group(GroupKey key) const;

  // The bytes the index holds beyond the products.
  std::size_t index_bytes() const;

 private:
  // A query as the texts are searched for it: two of its bytes, its rarest and another, are
  // looked for together, and the whole compared only where both stand.
  struct Finder {
    std::string_view needle;
    std::size_t rare_at = 0;
    std::size_t other_at = 0;
  };
  Finder finder(std::string_view needle) const;
  std::size_t find_in(const Finder& finder, std::size_t from, std::size_t to) const;
  void scan(const Finder& finder, std::uint32_t first, std::uint32_t last, std::vector<std::uint32_t>& out) const;
  void index_texts();
  void index_groups();
  void index_lookups();

  std::uint64_t version_ = 0;
  std::vector<Product> products_;

  // Every product's searched texts, one after another: lower-cased name, article, size,
  // colour and characteristic values, then the barcodes as stored, each ended by kSeparator.
  // A normalized query without that byte can only be found inside one of the texts.
  std::string text_;
  // One per product and one past the end; the catalogue's size limit (kMaxCatalogEstimate)
  // keeps the texts far below 4 GiB.
  std::vector<std::uint32_t> text_start_;
  // Products whose own texts hold the separator byte (it never occurs in UTF-8 texts): a
  // query holding it is compared with them field by field.
  std::vector<std::uint32_t> irregular_;
  std::array<std::uint32_t, 256> byte_count_{};  // of the texts, to pick a query's rarest byte

  std::vector<std::uint32_t> group_of_;
  std::vector<std::uint32_t> name_rank_;
  std::vector<GroupKey> group_keys_;
  std::vector<std::uint32_t> key_pos_;
  std::vector<std::uint32_t> by_key_;  // group numbers in the order of their keys
  std::vector<std::uint32_t> first_of_;
  std::vector<std::uint32_t> group_rank_;
  std::vector<std::uint32_t> member_start_;  // one per group and one past the end
  std::vector<std::uint32_t> members_;

  struct KeyedIndex {
    std::uint64_t key;
    std::uint32_t index;
    friend auto operator<=>(const KeyedIndex&, const KeyedIndex&) = default;
  };
  struct CodeIndex {
    std::string_view code;  // into products_, which never change
    std::uint32_t index;
  };
  std::vector<KeyedIndex> by_id_;
  std::vector<KeyedIndex> by_variant_group_;  // every product that has one, family or not
  std::vector<CodeIndex> by_barcode_;         // by code, then catalogue order
};

}  // namespace brovik::app
