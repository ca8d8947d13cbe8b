#include "app/catalogue/list.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace brovik::app {

namespace {

// Sorts by eleven bits at a time, as many passes as the largest key needs: ten thousand
// models' keys of some 30 bits in three passes, a third of what a comparison sort takes.
void radix_sort(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& spare) {
  constexpr unsigned kBits = 11;
  std::uint64_t all = 0;
  for (const std::uint64_t k : keys) all |= k;
  spare.resize(keys.size());
  for (unsigned shift = 0; shift < 64 && (all >> shift) != 0; shift += kBits) {
    std::array<std::uint32_t, 1u << kBits> at{};
    for (const std::uint64_t k : keys) ++at[(k >> shift) & ((1u << kBits) - 1)];
    std::uint32_t sum = 0;
    for (std::uint32_t& a : at) sum += std::exchange(a, sum);
    for (const std::uint64_t k : keys) spare[at[(k >> shift) & ((1u << kBits) - 1)]++] = k;
    keys.swap(spare);
  }
}

}  // namespace

bool CatalogView::update(const std::shared_ptr<const Catalog>& catalog, std::string_view query, bool grouped,
                         const std::set<GroupKey>& collapsed, RowHeights heights) {
  work_ = {};
  const std::shared_ptr<const Catalog>& now = catalog ? catalog : Catalog::empty();
  const bool new_catalog = now->version() != version_;
  const bool new_query = query != query_;
  if (!new_catalog && !new_query && grouped == grouped_ && collapsed == collapsed_ && heights == heights_)
    return false;

  bool reorder = grouped != grouped_;
  if (new_catalog) {
    catalog_ = now;
    version_ = now->version();
    group_seen_.assign(catalog_->group_count(), 0);
    matched_.assign(catalog_->size(), 0);
    ordered_rows_ = 0;
    stamp_ = 0;
  }
  if (new_catalog || new_query) {
    query_.assign(query);
    std::string needle = normalize_query(query);
    if (new_catalog || needle != needle_) {
      search(needle, !new_catalog);
      needle_ = std::move(needle);
      reorder = true;
    }
  }
  grouped_ = grouped;
  if (reorder && grouped_) order();

  bool recut = reorder;
  if (collapsed != collapsed_) {
    collapsed_ = collapsed;
    recut = recut || grouped_;
  }
  if (recut) cut_rows();
  if (recut || heights != heights_) {
    heights_ = heights;
    sum_offsets();
  }
  return work_.rows || work_.offsets;
}

void CatalogView::search(const std::string& needle, bool same_catalog) {
  work_.searched = true;
  scratch_.clear();
  // A typed letter: whatever holds the new text holds the old one, so only the old matches
  // can match. After an empty text the old matches are all products, and one pass over the
  // whole text is quicker than one per product.
  const bool narrowing = same_catalog && !needle_.empty() && needle.find(needle_) != std::string::npos;
  work_.looked_at = catalog_->search(needle, narrowing ? &matches_ : nullptr, scratch_);
  matches_.swap(scratch_);
}

// The groups that hold a match, in the order of their first matching product's name rank,
// then their key; in each, the matching products in size order. A group whose first product
// matches has the place its number gives it, so those groups are read in number order; the
// others, few unless the search is narrow, are sorted by their first match and merged in.
void CatalogView::order() {
  work_.ordered = true;
  const Catalog& c = *catalog_;
  const auto groups = static_cast<std::uint32_t>(c.group_count());
  if (++stamp_ == 0) {
    std::fill(group_seen_.begin(), group_seen_.end(), 0);
    stamp_ = 1;
  }
  for (const std::uint32_t i : matches_) matched_[i] = 1;
  displaced_.clear();
  for (const std::uint32_t i : matches_) {
    const std::uint32_t g = c.group_of(i);
    if (matched_[c.first_of(g)] != 0 || group_seen_[g] == stamp_) continue;
    group_seen_[g] = stamp_;  // the group's first match in catalogue order
    displaced_.push_back(std::uint64_t{c.name_rank(i)} * groups + c.key_position(g));
  }
  radix_sort(displaced_, group_spare_);

  // Each member is written and the write kept only when it matches: room for every product and
  // every header, and one more row for the last write dropped.
  if (const std::size_t room = c.size() + groups + 1; ordered_.size() < room) ordered_.resize(room);
  CatalogRow* const out = ordered_.data();
  std::size_t end = 0;
  const auto put = [&](std::uint32_t g) {
    const std::size_t header = end++;
    for (const std::uint32_t m : c.members(g)) {
      out[end] = {m, 0};
      end += matched_[m];
    }
    out[header] = {out[header + 1].product, static_cast<std::uint32_t>(end - header - 1)};
  };
  std::size_t next = 0;
  for (std::uint32_t g = 0; g < groups; ++g) {
    if (matched_[c.first_of(g)] == 0) continue;
    if (next < displaced_.size()) {
      const std::uint64_t key = std::uint64_t{c.group_name_rank(g)} * groups + c.key_position(g);
      for (; next < displaced_.size() && displaced_[next] < key; ++next)
        put(c.group_at_key_position(static_cast<std::uint32_t>(displaced_[next] % groups)));
    }
    put(g);
  }
  for (; next < displaced_.size(); ++next)
    put(c.group_at_key_position(static_cast<std::uint32_t>(displaced_[next] % groups)));
  ordered_rows_ = end;
  for (const std::uint32_t i : matches_) matched_[i] = 0;
}

void CatalogView::cut_rows() {
  work_.rows = true;
  rows_.clear();
  // Grouped with nothing collapsed, the rows are the ordered rows themselves.
  rows_are_ordered_ = grouped_ && collapsed_.empty();
  if (!grouped_) {
    rows_.reserve(matches_.size());
    for (const std::uint32_t i : matches_) rows_.push_back({i, 0});
    return;
  }
  if (rows_are_ordered_) return;
  for (std::size_t r = 0; r < ordered_rows_;) {
    const CatalogRow header = ordered_[r];
    rows_.push_back(header);
    const bool hidden = collapsed_.contains(catalog_->group(catalog_->group_of(header.product)));
    if (!hidden)
      rows_.insert(rows_.end(), ordered_.begin() + static_cast<std::ptrdiff_t>(r + 1),
                   ordered_.begin() + static_cast<std::ptrdiff_t>(r + 1 + header.count));
    r += 1 + header.count;
  }
}

// Each top from the numbers of header and product rows above it, not as a running sum: no
// chain of additions for the processor to wait on, and no rounding carried down the list.
void CatalogView::sum_offsets() {
  work_.offsets = true;
  const std::span<const CatalogRow> shown = rows();
  offsets_.resize(shown.size() + 1);
  offsets_[0] = 0;
  std::size_t headers = 0;
  for (std::size_t r = 0; r < shown.size(); ++r) {
    headers += shown[r].header() ? 1 : 0;
    offsets_[r + 1] = static_cast<double>(headers) * heights_.header +
                      static_cast<double>(r + 1 - headers) * heights_.product;
  }
}

VisibleRows CatalogView::visible(double top, double bottom) const {
  const std::size_t rows = offsets_.size() - 1;  // one offset per row and the bottom
  const auto at_or_above_top =
      static_cast<std::size_t>(std::upper_bound(offsets_.begin(), offsets_.end(), top) - offsets_.begin());
  const auto above_bottom =
      static_cast<std::size_t>(std::lower_bound(offsets_.begin(), offsets_.end(), bottom) - offsets_.begin());
  const std::size_t first = std::min(at_or_above_top > 0 ? at_or_above_top - 1 : 0, rows);
  return {first, std::max(first, std::min(above_bottom, rows))};
}

}  // namespace brovik::app
