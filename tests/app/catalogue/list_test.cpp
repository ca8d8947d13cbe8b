// The cached rows of the catalogue list against the list's rules recomputed from nothing, as
// a frame without a cache would compute them: every product searched field by field, the
// matches grouped, the groups and their sizes sorted.
#include "app/catalogue/list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/catalogue/catalogue_fixture.hpp"
#include "model/text_helpers.hpp"
#include "model/unicode_text.hpp"
#include "support/sample_products.hpp"

namespace brovik::app {
namespace {

using brovik::testing::Item;

// ---- the reference: the rules as stated, nothing kept between calls ----

struct Row {
  std::uint64_t id = 0;
  bool header = false;
  std::uint32_t count = 0;
  friend bool operator==(const Row&, const Row&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << (r.header ? "header " : "") << r.id << (r.header ? " ×" + std::to_string(r.count) : "");
  }
};

std::string lower(std::string_view s) { return to_lower_case(s).value(); }

// The query trimmed of Unicode white space and lower-cased; then contained in a lower-cased
// name, article, size, colour or characteristic value, or in a barcode as stored.
bool matches(const Product& p, std::string_view query) {
  const std::string q = lower(trim_white_space(query));
  if (q.empty()) return true;
  const auto in = [&](std::string_view field) { return field.find(q) != std::string_view::npos; };
  if (in(lower(p.name)) || in(lower(p.article)) || in(lower(p.details.size)) || in(lower(p.details.color)))
    return true;
  for (const AttributeView a : p.details.attributes)
    if (in(lower(a.value))) return true;
  for (const std::string& b : p.barcodes)
    if (in(b)) return true;
  return false;
}

// Family, else variant group, else the product itself.
GroupKey key_of(const Product& p) {
  if (p.details.family_id) return {GroupKey::Kind::Family, *p.details.family_id};
  if (p.details.variant_group_id) return {GroupKey::Kind::VariantGroup, *p.details.variant_group_id};
  return {GroupKey::Kind::Single, p.id};
}

std::vector<Row> reference_rows(const std::vector<Product>& catalogue, std::string_view query, bool grouped,
                                 const std::set<GroupKey>& collapsed) {
  std::vector<const Product*> found;
  for (const Product& p : catalogue)
    if (matches(p, query)) found.push_back(&p);
  std::vector<Row> rows;
  if (!grouped) {
    for (const Product* p : found) rows.push_back({p->id, false, 0});
    return rows;
  }
  struct Group {
    GroupKey key;
    std::vector<const Product*> products;  // in the order given
  };
  std::vector<Group> groups;
  for (const Product* p : found) {
    const GroupKey key = key_of(*p);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.key == key; });
    if (it == groups.end()) it = groups.insert(groups.end(), Group{key, {}});
    it->products.push_back(p);
  }
  // By the first product's name (bytes, a prefix first), then the kind, then the identifier.
  std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    const std::string &na = a.products.front()->name, &nb = b.products.front()->name;
    if (na != nb)
      return std::lexicographical_compare(na.begin(), na.end(), nb.begin(), nb.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
      });
    if (a.key.kind != b.key.kind) return a.key.kind < b.key.kind;
    return a.key.id < b.key.id;
  });
  for (Group& g : groups) {
    // By the size's kind, value and upper-cased text, then the colour's bytes, then the id.
    std::sort(g.products.begin(), g.products.end(), [](const Product* a, const Product* b) {
      const SizeSortKey ka = size_sort_key(a->details.size), kb = size_sort_key(b->details.size);
      if (ka.kind != kb.kind) return ka.kind < kb.kind;
      if (ka.value != kb.value) return ka.value < kb.value;
      if (ka.text != kb.text) return ka.text < kb.text;
      if (a->details.color != b->details.color) return a->details.color < b->details.color;
      return a->id < b->id;
    });
    rows.push_back({g.products.front()->id, true, static_cast<std::uint32_t>(g.products.size())});
    if (collapsed.contains(g.key)) continue;
    for (const Product* p : g.products) rows.push_back({p->id, false, 0});
  }
  return rows;
}

std::vector<Row> rows_of(const CatalogView& view) {
  std::vector<Row> rows;
  for (const CatalogRow r : view.rows()) rows.push_back({view.product(r).id, r.header(), r.count});
  return rows;
}

// ---- the edge cases of the list ----

const std::vector<Item> kEdgeItems = {
    {1, "Футболка", 10, {}, "XL", "Белый"},
    {2, "Футболка", 10, {}, "S", ""},
    {3, "Футболка", 10, {}, "46", ""},
    {4, "Футболка", 10, {}, "M", ""},
    {5, "Футболка", 10, {}, "44", ""},
    {6, "Футболка", 10, {}, "one size", ""},
    {7, "Футболка", 10, {}, "", ""},
    {8, "Футболка", 10, {}, " m ", "Чёрный"},
    {9, "Футболка", 10, 5, "M", "Белый"},
    {20, "Ель", {}, {}, "", ""},
    {21, "Ёлка", {}, {}, "", ""},
    {30, "abc", {}, 5, "", ""},
    {31, "Рюкзак", 7, 5, "", ""},
    {32, "Рюкзак", {}, 6, "", ""},
    {34, "Рюкзак", {}, {}, "", ""},
    {33, "Рюкзак", {}, {}, "", ""},
    {35, "Рюкзак", {}, 6, "L", ""},
    {40, "Носки", {}, {}, "", "", {"ABC123"}},
    {41, "Шапка", {}, {}, "", "", {}, {{"Материал", "хлопок"}}},
    {42, "Zebra", {}, {}, "", ""},
    {43, "Футболка детская", 11, {}, "XS", ""},
    {44, "Футболка детская", 11, {}, "XS", ""},
    {45, "Пальто", 12, {}, "", "", {"4600000000001", "4600000000001"}},
    // A model whose sizes are named differently: when its first product is no match, the model
    // takes its place from its first match's name ("m", "бант"); reversed, from its own.
    {60, "Ящик", 14, {}, "S", ""},
    {61, "Бант", 14, {}, "M", ""},
    {62, "Ящик", 14, {}, "M", "Белый"},
    // Not UTF-8: the one kind of text in which the index's separator byte may stand.
    {50, "a\xFF" "b", {}, {}, "", ""},
    {51, "ab", {}, {}, "", "", {}, {}, "cd"},
};

const std::vector<std::string> kQueries = {
    "",        "   ",     "\xC2\xA0",   "ABC",      "abc",         "123",
    "ABC123",  "abc123",  "хлопок",     "материал", " \xC2\xA0хлопок\xE3\x80\x80",
    "ёл",      "ЁЛ",      "ель",        "zzz",      "рюкзак",      "m",
    "футболка", "Футболка детская", "460000", "\xFF", "b\xFF" "c", "a\xFF" "b", "белый", "XS",
    "бант",
};

const std::vector<std::set<GroupKey>> kCollapsed = {
    {},
    {{GroupKey::Kind::Family, 10}},
    {{GroupKey::Kind::Single, 20}, {GroupKey::Kind::VariantGroup, 6}, {GroupKey::Kind::Family, 11}},
    {{GroupKey::Kind::Family, 999}},  // a model no longer in the catalogue
    {{GroupKey::Kind::Family, 14}, {GroupKey::Kind::Family, 10}},
};

TEST(CatalogView, RowsEqualTheRulesOverTheEdgeCases) {
  for (const bool reversed : {false, true}) {
    std::vector<Product> products = brovik::testing::products_of(kEdgeItems);
    // The group order follows the catalogue's order: the first product names the model.
    if (reversed) std::reverse(products.begin(), products.end());
    const auto catalog = Catalog::build(products);
    CatalogView long_lived;
    for (const std::string& query : kQueries) {
      for (const bool grouped : {false, true}) {
        for (const auto& collapsed : kCollapsed) {
          SCOPED_TRACE(::testing::Message() << (reversed ? "reversed, " : "") << "query \"" << query << "\", "
                                          << (grouped ? "grouped" : "flat") << ", " << collapsed.size()
                                          << " collapsed");
          const auto want = reference_rows(products, query, grouped, collapsed);
          CatalogView fresh;
          fresh.update(catalog, query, grouped, collapsed);
          EXPECT_EQ(rows_of(fresh), want);
          long_lived.update(catalog, query, grouped, collapsed);
          EXPECT_EQ(rows_of(long_lived), want);
          const auto matched = std::count_if(products.begin(), products.end(),
                                             [&](const Product& p) { return matches(p, query); });
          EXPECT_EQ(long_lived.match_count(), static_cast<std::size_t>(matched));
        }
      }
    }
  }
}

TEST(CatalogView, ThePartsEdgeCasesReadAsStated) {
  const auto products = brovik::testing::products_of(kEdgeItems);
  const auto catalog = Catalog::build(products);
  const auto ids = [&](std::string_view query) {
    CatalogView view;
    view.update(catalog, query, false, {});
    std::vector<std::uint64_t> out;
    for (const CatalogRow r : view.rows()) out.push_back(view.product(r).id);
    return out;
  };
  EXPECT_EQ(ids("   ").size(), products.size());
  EXPECT_EQ(ids("ABC"), (std::vector<std::uint64_t>{30}));  // by its name; the barcode ABC123 is no match
  EXPECT_EQ(ids("123"), (std::vector<std::uint64_t>{40}));
  EXPECT_TRUE(ids("ABC123").empty());
  EXPECT_TRUE(ids("abc123").empty());
  EXPECT_EQ(ids("хлопок"), (std::vector<std::uint64_t>{41}));
  EXPECT_TRUE(ids("материал").empty());
  EXPECT_EQ(ids("b\xFF" "c"), (std::vector<std::uint64_t>{}));  // never across two texts
  EXPECT_EQ(ids("\xFF"), (std::vector<std::uint64_t>{50}));

  // The sizes of one model: S, M…, XL, 44, 46, then the empty size and ONE SIZE; the three M
  // (one written " m ") by colour; a single product still gets its header.
  CatalogView view;
  view.update(catalog, "", true, {});
  std::vector<Row> rows = rows_of(view);
  const auto tee = std::find(rows.begin(), rows.end(), Row{2, true, 9});
  ASSERT_NE(tee, rows.end());
  std::vector<std::uint64_t> sizes;
  for (auto it = tee + 1; it != tee + 10; ++it) sizes.push_back(it->id);
  EXPECT_EQ(sizes, (std::vector<std::uint64_t>{2, 4, 9, 8, 1, 5, 3, 7, 6}));
  EXPECT_NE(std::find(rows.begin(), rows.end(), Row{42, true, 1}), rows.end());
}

TEST(CatalogView, CollapsingShrinksTheListByOneProductRowPerHiddenSize) {
  const auto catalog = Catalog::build(brovik::testing::products_of(kEdgeItems));
  CatalogView view;
  view.update(catalog, "", true, {});
  const double open = view.content_height();
  const std::size_t rows = view.rows().size();
  EXPECT_TRUE(view.update(catalog, "", true, {{GroupKey::Kind::Family, 10}}));
  EXPECT_FALSE(view.last_work().searched);
  EXPECT_FALSE(view.last_work().ordered);
  EXPECT_EQ(view.rows().size(), rows - 9);
  EXPECT_DOUBLE_EQ(view.content_height(), open - 9 * 118);
}

// One view through a cashier's typing: what each keystroke recomputes, and that the rows stay
// the rules' rows throughout.
TEST(CatalogView, EachChangeRecomputesOnlyWhatDependsOnIt) {
  const auto products = brovik::testing::products_of(kEdgeItems);
  const auto catalog = Catalog::build(products);
  CatalogView view;
  struct Step {
    std::string_view name;
    std::string query;
    bool grouped;
    std::set<GroupKey> collapsed;
    bool changed, searched, narrowed, ordered;
  };
  const std::set<GroupKey> tee{{GroupKey::Kind::Family, 10}};
  const Step steps[] = {
      {"first frame", "", true, {}, true, true, false, true},
      {"nothing changed", "", true, {}, false, false, false, false},
      {"first letter", "ф", true, {}, true, true, false, true},
      {"narrowing", "фу", true, {}, true, true, true, true},
      {"narrowing again", "фут", true, {}, true, true, true, true},
      {"a space typed: same search", "фут ", true, {}, false, false, false, false},
      {"nothing changed while searching", "фут ", true, {}, false, false, false, false},
      {"collapsing", "фут ", true, tee, true, false, false, false},
      {"widening", "ф", true, tee, true, true, false, true},
      {"not grouped", "ф", false, tee, true, false, false, false},
      {"collapsing while not grouped", "ф", false, {}, false, false, false, false},
      {"grouped again", "ф", true, {}, true, false, false, true},
      {"cleared", "", true, {}, true, true, false, true},
      {"a text that does not hold the last one", "ка", true, {}, true, true, false, true},
      {"another letter inside", "лка", true, {}, true, true, true, true},
  };
  std::size_t last_matches = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(view.update(catalog, s.query, s.grouped, s.collapsed), s.changed);
    const auto& work = view.last_work();
    EXPECT_EQ(work.searched, s.searched);
    EXPECT_EQ(work.ordered, s.ordered);
    if (s.searched) {
      EXPECT_EQ(work.looked_at, s.narrowed ? last_matches : products.size());
    }
    EXPECT_EQ(rows_of(view), reference_rows(products, s.query, s.grouped, s.collapsed));
    last_matches = view.match_count();
  }

  // A new catalogue, even with the same products, starts over.
  const auto again = Catalog::build(products);
  EXPECT_NE(again->version(), catalog->version());
  EXPECT_TRUE(view.update(again, "лка", true, {}));
  EXPECT_EQ(view.last_work().looked_at, products.size());
}

TEST(CatalogView, TypingThroughALargerCatalogueKeepsTheRulesRows) {
  std::vector<Product> products = brovik::testing::sample_catalog(1500);
  for (Product& p : products) {
    if (p.id % 7 == 0) p.details.family_id.reset();
    if (p.id % 11 == 0) p.details.variant_group_id.reset();
  }
  std::shuffle(products.begin(), products.end(), std::mt19937(7));
  const auto catalog = Catalog::build(products);
  CatalogView view;
  std::mt19937 random(26);
  const std::set<GroupKey> collapsed{{GroupKey::Kind::Family, 100}, {GroupKey::Kind::VariantGroup, 14}};
  // Typed a letter at a time, then taken back, with the view kept throughout.
  for (const std::string word : {"худи оверсайз", "bRV-1", "46000000000", "ХЛОПОК 5", "xl"}) {
    std::vector<std::string> typed;
    std::size_t at = 0;
    while (at < word.size()) {
      at += 1;
      while (at < word.size() && (static_cast<unsigned char>(word[at]) & 0xC0) == 0x80) ++at;
      typed.push_back(word.substr(0, at));
    }
    const std::vector<std::string> taken_back(typed.rbegin(), typed.rend());
    typed.insert(typed.end(), taken_back.begin(), taken_back.end());
    for (const std::string& query : typed) {
      SCOPED_TRACE(query);
      const bool grouped = random() % 3 != 0;
      const auto& hidden = random() % 2 ? collapsed : std::set<GroupKey>{};
      view.update(catalog, query, grouped, hidden);
      ASSERT_EQ(rows_of(view), reference_rows(products, query, grouped, hidden));
    }
  }
}

// The rows drawn for a visible range: from (the number of offsets at or above the top) − 1
// to the number of offsets above the bottom, both at most the number of rows.
TEST(CatalogView, VisibleRowsFollowTheOffsets) {
  // Rows: header 50, product 118, product 118, header 50, product 118 (offsets 0 50 168 286 336 454).
  const auto catalog = Catalog::build(brovik::testing::products_of({
      {1, "A", 1, {}, "S", ""},
      {2, "A", 1, {}, "M", ""},
      {3, "B", {}, {}, "", ""},
  }));
  CatalogView view;
  view.update(catalog, "", true, {});
  ASSERT_EQ(std::vector<double>(view.offsets().begin(), view.offsets().end()),
            (std::vector<double>{0, 50, 168, 286, 336, 454}));
  const auto reference = [&](double top, double bottom) {
    const auto offsets = view.offsets();
    const std::size_t rows = view.rows().size();
    const auto at_or_above = static_cast<std::size_t>(std::count_if(offsets.begin(), offsets.end(), [&](double o) { return o <= top; }));
    const auto above = static_cast<std::size_t>(std::count_if(offsets.begin(), offsets.end(), [&](double o) { return o < bottom; }));
    return VisibleRows{std::min(at_or_above > 0 ? at_or_above - 1 : 0, rows), std::min(above, rows)};
  };
  struct Case {
    double top, bottom;
    VisibleRows want;
  };
  const Case cases[] = {
      {0, 100, {0, 2}},    {49.5, 60, {0, 2}}, {50, 168, {1, 2}}, {50, 168.5, {1, 3}}, {300, 1000, {3, 5}},
      {454, 900, {5, 5}},  {1000, 1200, {5, 5}}, {-20, 10, {0, 1}}, {0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.top << ".." << c.bottom);
    EXPECT_EQ(view.visible(c.top, c.bottom), c.want);
    EXPECT_EQ(view.visible(c.top, c.bottom), reference(c.top, c.bottom));
  }

  // Heights the drawing measured differently move the offsets, nothing else.
  EXPECT_TRUE(view.update(catalog, "", true, {}, RowHeights{40, 100}));
  EXPECT_FALSE(view.last_work().rows);
  EXPECT_DOUBLE_EQ(view.content_height(), 2 * 40 + 3 * 100);
}

TEST(CatalogView, AnEmptyCatalogueHasNoRows) {
  CatalogView view;
  view.update(nullptr, "что-то", true, {});
  EXPECT_TRUE(view.rows().empty());
  EXPECT_EQ(view.match_count(), 0u);
  EXPECT_EQ(view.content_height(), 0);
  EXPECT_EQ(view.visible(0, 500), (VisibleRows{0, 0}));
}

}  // namespace
}  // namespace brovik::app
