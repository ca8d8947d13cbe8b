#include "app/catalogue/index.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <numeric>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/text_helpers.hpp"
#include "model/texts.hpp"
#include "model/unicode_text.hpp"

namespace brovik::app {

namespace {

// Never part of a UTF-8 text, so it ends each searched text without being found inside one.
constexpr char kSeparator = '\xFF';

bool all_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string lowered(std::string_view text) { return to_lower_case(text).value_or(std::string()); }

// The full lower-case mapping maps ASCII letter for letter; only other texts need ICU, and
// most of a catalogue's articles, sizes and codes are ASCII.
void append_lowered(std::string& out, std::string_view text) {
  if (all_ascii(text)) {
    for (const char c : text) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  } else {
    out += lowered(text);
  }
}

std::atomic<std::uint64_t> g_next_version{1};

}  // namespace

GroupKey group_key(const Product& product) {
  const ProductDetails& d = product.details;
  if (d.family_id) return {GroupKey::Kind::Family, *d.family_id};
  if (d.variant_group_id) return {GroupKey::Kind::VariantGroup, *d.variant_group_id};
  return {GroupKey::Kind::Single, product.id};
}

std::strong_ordering compare_groups(const Product& first_of_a, const Product& first_of_b) {
  if (const auto by_name = std::string_view(first_of_a.name) <=> std::string_view(first_of_b.name); by_name != 0)
    return by_name;
  return group_key(first_of_a) <=> group_key(first_of_b);
}

std::strong_ordering compare_sizes(const Product& a, const Product& b) {
  if (const auto by_size = size_sort_key(a.details.size) <=> size_sort_key(b.details.size); by_size != 0)
    return by_size;
  if (const auto by_colour = std::string_view(a.details.color) <=> std::string_view(b.details.color); by_colour != 0)
    return by_colour;
  return a.id <=> b.id;
}

bool is_related_product(const Product& p, const Product& card) {
  if (p.id == card.id) return true;
  const ProductDetails &a = p.details, &b = card.details;
  if (a.family_id && b.family_id) return *a.family_id == *b.family_id;
  return a.variant_group_id && b.variant_group_id && *a.variant_group_id == *b.variant_group_id;
}

std::string normalize_query(std::string_view query) { return lowered(trim_white_space(query)); }

bool product_matches_query(const Product& product, std::string_view normalized_query) {
  if (normalized_query.empty()) return true;
  const auto holds = [&](std::string_view field) {
    return lowered(field).find(normalized_query) != std::string::npos;
  };
  if (holds(product.name) || holds(product.article) || holds(product.details.size) || holds(product.details.color))
    return true;
  for (const AttributeView attribute : product.details.attributes)
    if (holds(attribute.value)) return true;
  for (const std::string& barcode : product.barcodes)
    if (barcode.find(normalized_query) != std::string::npos) return true;
  return false;
}

// ---- building ----

std::shared_ptr<const Catalog> Catalog::build(std::vector<Product> products) {
  auto catalog = std::make_shared<Catalog>(Key{});
  catalog->version_ = g_next_version.fetch_add(1, std::memory_order_relaxed);
  // Copied, not moved: the products come as the import's parser left them, scattered among the
  // memory it freed, so that keeping them would keep that memory too. The copies lie side by
  // side in the memory of the thread that builds, each text at its exact size, and the
  // originals go before the index is built.
  catalog->products_.assign(products.begin(), products.end());
  std::vector<Product>().swap(products);
  catalog->index_texts();
  catalog->index_groups();
  catalog->index_lookups();
  return catalog;
}

const std::shared_ptr<const Catalog>& Catalog::empty() {
  static const std::shared_ptr<const Catalog> none = std::make_shared<Catalog>(Key{});
  return none;
}

void Catalog::index_texts() {
  const std::size_t n = products_.size();
  text_start_.reserve(n + 1);
  for (std::uint32_t i = 0; i < n; ++i) {
    const Product& p = products_[i];
    const std::size_t start = text_.size();
    text_start_.push_back(static_cast<std::uint32_t>(start));
    const auto field = [&](std::string_view text, bool lower) {
      if (lower) {
        append_lowered(text_, text);
      } else {
        text_ += text;
      }
      text_.push_back(kSeparator);
    };
    field(p.name, true);
    field(p.article, true);
    field(p.details.size, true);
    field(p.details.color, true);
    for (const AttributeView attribute : p.details.attributes) field(attribute.value, true);
    for (const std::string& barcode : p.barcodes) field(barcode, false);
    const std::size_t separators = 4 + p.details.attributes.size() + p.barcodes.size();
    if (static_cast<std::size_t>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(start), text_.end(),
                                            kSeparator)) != separators)
      irregular_.push_back(i);
  }
  text_start_.push_back(static_cast<std::uint32_t>(text_.size()));
  text_.shrink_to_fit();
  for (const char c : text_) byte_count_[static_cast<unsigned char>(c)] += 1;
}

void Catalog::index_groups() {
  const std::size_t n = products_.size();
  std::vector<std::uint32_t> by_name(n);
  std::iota(by_name.begin(), by_name.end(), 0u);
  std::sort(by_name.begin(), by_name.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::string_view(products_[a].name) < std::string_view(products_[b].name);
  });
  name_rank_.resize(n);
  std::uint32_t rank = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0 && products_[by_name[k]].name != products_[by_name[k - 1]].name) rank = static_cast<std::uint32_t>(k);
    name_rank_[by_name[k]] = rank;
  }

  // The groups by key first; a group's first product in catalogue order is the smallest index.
  std::vector<std::pair<GroupKey, std::uint32_t>> keyed(n);
  for (std::uint32_t i = 0; i < n; ++i) keyed[i] = {group_key(products_[i]), i};
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::uint32_t> keyed_start;  // into `keyed`, one per group in key order
  for (std::size_t k = 0; k < n; ++k)
    if (k == 0 || keyed[k].first != keyed[k - 1].first) keyed_start.push_back(static_cast<std::uint32_t>(k));
  keyed_start.push_back(static_cast<std::uint32_t>(n));
  const auto groups = static_cast<std::uint32_t>(keyed_start.size() - 1);

  // Then numbered in the order the grouped list shows them when every product matches: by the
  // first product's name, then by key. A match set keeps that order for every group whose
  // first product matches, so the view orders only the others.
  std::vector<std::uint32_t> shown(groups);  // key positions in that order
  std::iota(shown.begin(), shown.end(), 0u);
  std::sort(shown.begin(), shown.end(), [&](std::uint32_t a, std::uint32_t b) {
    const std::uint32_t ra = name_rank_[keyed[keyed_start[a]].second], rb = name_rank_[keyed[keyed_start[b]].second];
    return ra != rb ? ra < rb : a < b;
  });
  key_pos_.resize(groups);
  by_key_.resize(groups);
  group_keys_.resize(groups);
  first_of_.resize(groups);
  group_rank_.resize(groups);
  member_start_.resize(groups + 1);
  members_.resize(n);
  group_of_.resize(n);
  std::uint32_t at = 0;
  for (std::uint32_t g = 0; g < groups; ++g) {
    const std::uint32_t k = shown[g];
    key_pos_[g] = k;
    by_key_[k] = g;
    group_keys_[g] = keyed[keyed_start[k]].first;
    first_of_[g] = keyed[keyed_start[k]].second;
    group_rank_[g] = name_rank_[first_of_[g]];
    member_start_[g] = at;
    for (std::uint32_t e = keyed_start[k]; e < keyed_start[k + 1]; ++e) {
      members_[at++] = keyed[e].second;
      group_of_[keyed[e].second] = g;
    }
  }
  member_start_[groups] = at;

  // Each product's size key once, not once per comparison.
  std::vector<SizeSortKey> size_keys(n);
  for (std::uint32_t g = 0; g < groups; ++g) {
    const auto first = members_.begin() + member_start_[g], last = members_.begin() + member_start_[g + 1];
    if (last - first < 2) continue;
    for (auto it = first; it != last; ++it) size_keys[*it] = size_sort_key(products_[*it].details.size);
    std::sort(first, last, [&](std::uint32_t a, std::uint32_t b) {
      if (const auto c = size_keys[a] <=> size_keys[b]; c != 0) return c < 0;
      const Product &pa = products_[a], &pb = products_[b];
      if (const auto c = std::string_view(pa.details.color) <=> std::string_view(pb.details.color); c != 0)
        return c < 0;
      return pa.id < pb.id;
    });
  }
}

void Catalog::index_lookups() {
  const std::size_t n = products_.size();
  by_id_.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const Product& p = products_[i];
    by_id_.push_back({p.id, i});
    if (p.details.variant_group_id) by_variant_group_.push_back({*p.details.variant_group_id, i});
    for (const std::string& code : p.barcodes) by_barcode_.push_back({code, i});
  }
  std::sort(by_id_.begin(), by_id_.end());
  std::sort(by_variant_group_.begin(), by_variant_group_.end());
  by_variant_group_.shrink_to_fit();
  std::sort(by_barcode_.begin(), by_barcode_.end(), [](const CodeIndex& a, const CodeIndex& b) {
    return a.code != b.code ? a.code < b.code : a.index < b.index;
  });
  by_barcode_.shrink_to_fit();
}

// ---- lookups ----

std::optional<std::uint32_t> Catalog::index_of(std::uint64_t product_id) const {
  const auto it = std::lower_bound(by_id_.begin(), by_id_.end(), KeyedIndex{product_id, 0});
  if (it == by_id_.end() || it->key != product_id) return std::nullopt;
  return it->index;
}

const Product* Catalog::find(std::uint64_t product_id) const {
  const auto i = index_of(product_id);
  return i ? &products_[*i] : nullptr;
}

Result<const Product*, std::string> Catalog::find_by_barcode(std::string_view code) const {
  while (!code.empty() && (code.back() == '\r' || code.back() == '\n')) code.remove_suffix(1);
  if (code.empty() || code.size() > kMaxScannedCode) return fail(std::string(text::scan_product_barcode));
  const auto [first, last] = std::equal_range(by_barcode_.begin(), by_barcode_.end(), code,
                                              [](const auto& a, const auto& b) {
                                                if constexpr (std::is_same_v<std::decay_t<decltype(a)>, CodeIndex>)
                                                  return a.code < b;
                                                else
                                                  return a < b.code;
                                              });
  if (first == last) return fail(std::string(text::barcode_not_found));
  // In catalogue order within one code: a second product is the last entry's.
  if ((last - 1)->index != first->index) return fail(std::string(text::barcode_of_several_products));
  return &products_[first->index];
}

std::optional<std::uint32_t> Catalog::find_group(GroupKey key) const {
  const auto it = std::lower_bound(by_key_.begin(), by_key_.end(), key,
                                   [&](std::uint32_t g, const GroupKey& k) { return group_keys_[g] < k; });
  if (it == by_key_.end() || group_keys_[*it] != key) return std::nullopt;
  return *it;
}

std::vector<std::uint32_t> Catalog::card_sizes(const Product& card) const {
  std::vector<std::uint32_t> sizes;
  if (const auto self = index_of(card.id)) sizes.push_back(*self);
  const ProductDetails& d = card.details;
  if (d.family_id) {
    if (const auto g = find_group({GroupKey::Kind::Family, *d.family_id})) {
      const auto family = members(*g);
      sizes.insert(sizes.end(), family.begin(), family.end());
    }
  }
  if (d.variant_group_id) {
    const auto first = std::lower_bound(by_variant_group_.begin(), by_variant_group_.end(),
                                        KeyedIndex{*d.variant_group_id, 0});
    for (auto it = first; it != by_variant_group_.end() && it->key == *d.variant_group_id; ++it) {
      // With a family of its own the card takes the variant group only from products without one.
      if (!d.family_id || !products_[it->index].details.family_id) sizes.push_back(it->index);
    }
  }
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  if (sizes.size() > kMaxCardSizes) sizes.resize(kMaxCardSizes);
  return sizes;
}

// ---- search ----

Catalog::Finder Catalog::finder(std::string_view needle) const {
  const auto count = [&](std::size_t i) { return byte_count_[static_cast<unsigned char>(needle[i])]; };
  Finder f{needle, 0, needle.size() - 1};
  for (std::size_t i = 1; i < needle.size(); ++i)
    if (count(i) < count(f.rare_at)) f.rare_at = i;
  // The other probe is the last byte: in UTF-8 never a letter's lead byte (one of those stands
  // in every other place of a Cyrillic text), and away from the rarest, so that the two bytes
  // together say more than neighbours, such as a barcode's "46", would. When the last is the
  // rarest, the rarest of the others.
  if (f.other_at == f.rare_at && needle.size() > 1) {
    f.other_at = f.rare_at == 0 ? 1 : 0;
    for (std::size_t i = 0; i < needle.size(); ++i)
      if (i != f.rare_at && count(i) < count(f.other_at)) f.other_at = i;
  }
  return f;
}

namespace {

// Of the 64 places from `a` and from `b`, those where `a` holds x and `b` holds y at once, as
// bits. The scan's only vector code: plain SSE2, which every x86-64 processor has. Most blocks
// hold no place at all, so the four parts' bits are gathered only when their union is not empty.
inline std::uint64_t both_at(const char* a, const char* b, char x, char y) {
#if defined(__SSE2__)
  const __m128i vx = _mm_set1_epi8(x), vy = _mm_set1_epi8(y);
  __m128i part[4];
  for (int k = 0; k < 4; ++k) {
    const __m128i at_a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * k));
    const __m128i at_b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * k));
    part[k] = _mm_and_si128(_mm_cmpeq_epi8(at_a, vx), _mm_cmpeq_epi8(at_b, vy));
  }
  const __m128i any = _mm_or_si128(_mm_or_si128(part[0], part[1]), _mm_or_si128(part[2], part[3]));
  if (_mm_movemask_epi8(any) == 0) return 0;
  std::uint64_t mask = 0;
  for (int k = 0; k < 4; ++k)
    mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(part[k]))} << (16 * k);
  return mask;
#else
  std::uint64_t mask = 0;
  for (unsigned k = 0; k < 64; ++k) mask |= std::uint64_t{a[k] == x && b[k] == y} << k;
  return mask;
#endif
}

}  // namespace

// Where the needle first stands wholly inside text_[from, to); npos when nowhere. Both probe
// bytes are tested at 64 places at a time, and only where both stand is the needle compared:
// a query's rarest byte alone is still frequent in Cyrillic texts and barcodes.
std::size_t Catalog::find_in(const Finder& f, std::size_t from, std::size_t to) const {
  const std::size_t length = f.needle.size();
  if (to < from + length) return std::string::npos;
  const char* const base = text_.data();
  const std::size_t last = to - length;  // the last place the needle may start
  const char rare = f.needle[f.rare_at], other = f.needle[f.other_at];
  // The probes are the whole of a needle of one or two bytes (a letter, a digit).
  const bool probed = length <= 2;
  const auto found = [&](std::size_t start) {
    return probed || std::memcmp(base + start, f.needle.data(), length) == 0;
  };
  // While both probes' next 64 bytes lie inside the text: nothing is read past its end, though
  // what is read may run on into the texts of products after the run's.
  const std::size_t reach = std::max(f.rare_at, f.other_at) + 64;
  std::size_t start = from;
  for (; start <= last && start + reach <= text_.size(); start += 64) {
    std::uint64_t mask = both_at(base + start + f.rare_at, base + start + f.other_at, rare, other);
    if (last - start < 63) mask &= (std::uint64_t{1} << (last - start + 1)) - 1;
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t candidate = start + static_cast<std::size_t>(std::countr_zero(mask));
      if (found(candidate)) return candidate;
    }
  }
  for (; start <= last; ++start)
    if (base[start + f.rare_at] == rare && base[start + f.other_at] == other && found(start)) return start;
  return std::string::npos;
}

// The products of [first, last) whose texts hold the needle, their texts searched as one run:
// after a hit, on from the next product's text. Hits come in text order and, when they are
// many, each in the next product or one soon after it, so the product of a hit is found by
// walking forward: over a whole run, one step per product at most.
void Catalog::scan(const Finder& f, std::uint32_t first, std::uint32_t last, std::vector<std::uint32_t>& out) const {
  const std::size_t end = text_start_[last];
  for (std::uint32_t product = first; product < last; ++product) {
    const std::size_t offset = find_in(f, text_start_[product], end);
    if (offset == std::string::npos) break;
    while (text_start_[product + 1] <= offset) ++product;
    out.push_back(product);
  }
}

std::size_t Catalog::search(std::string_view needle, const std::vector<std::uint32_t>* among,
                            std::vector<std::uint32_t>& out) const {
  const auto n = static_cast<std::uint32_t>(products_.size());
  if (n == 0) return 0;  // the empty catalogue has no texts at all
  if (needle.empty()) {
    if (among != nullptr) {
      out.insert(out.end(), among->begin(), among->end());
      return among->size();
    }
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(i);
    return n;
  }
  if (needle.find(kSeparator) != std::string_view::npos) {
    // Only a text that holds the byte itself can hold such a query.
    for (const std::uint32_t i : irregular_) {
      if (among != nullptr && !std::binary_search(among->begin(), among->end(), i)) continue;
      if (product_matches_query(products_[i], needle)) out.push_back(i);
    }
    return among != nullptr ? among->size() : n;
  }
  const Finder f = finder(needle);
  if (among == nullptr) {
    scan(f, 0, n, out);
    return n;
  }
  // Neighbouring products' texts lie side by side: each run of them is searched as one text.
  for (std::size_t i = 0; i < among->size();) {
    std::size_t j = i + 1;
    while (j < among->size() && (*among)[j] == (*among)[j - 1] + 1) ++j;
    scan(f, (*among)[i], (*among)[j - 1] + 1, out);
    i = j;
  }
  return among->size();
}

std::size_t Catalog::index_bytes() const {
  const auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
  return text_.capacity() + bytes(text_start_) + bytes(irregular_) + bytes(group_of_) + bytes(name_rank_) +
         bytes(group_keys_) + bytes(first_of_) + bytes(group_rank_) + bytes(key_pos_) + bytes(by_key_) +
         bytes(member_start_) + bytes(members_) + bytes(by_id_) + bytes(by_variant_group_) + bytes(by_barcode_);
}

}  // namespace brovik::app
