#include "app/catalog_view.hpp"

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

// Groups in the order of their first matching product's name rank, then their number (which
// follows the key); in each, the matching products in size order.
void CatalogView::order() {
  work_.ordered = true;
  const Catalog& c = *catalog_;
  if (++stamp_ == 0) {
    std::fill(group_seen_.begin(), group_seen_.end(), 0);
    stamp_ = 1;
  }
  group_order_.clear();
  const std::uint64_t groups = c.group_count();
  for (const std::uint32_t i : matches_) {
    matched_[i] = 1;
    const std::uint32_t g = c.group_of(i);
    if (group_seen_[g] == stamp_) continue;
    group_seen_[g] = stamp_;  // the first product of the group in catalogue order
    group_order_.push_back(std::uint64_t{c.name_rank(i)} * groups + g);
  }
  radix_sort(group_order_, group_spare_);

  ordered_.clear();
  for (const std::uint64_t key : group_order_) {
    const auto g = static_cast<std::uint32_t>(key % groups);
    const std::size_t header = ordered_.size();
    ordered_.emplace_back();
    std::uint32_t count = 0;
    for (const std::uint32_t m : c.members(g)) {
      if (matched_[m] == 0) continue;
      if (count++ == 0) ordered_[header].product = m;
      ordered_.push_back({m, 0});
    }
    ordered_[header].count = count;
  }
  for (const std::uint32_t i : matches_) matched_[i] = 0;
}

void CatalogView::cut_rows() {
  work_.rows = true;
  rows_.clear();
  if (!grouped_) {
    rows_.reserve(matches_.size());
    for (const std::uint32_t i : matches_) rows_.push_back({i, 0});
    return;
  }
  if (collapsed_.empty()) {
    rows_.assign(ordered_.begin(), ordered_.end());
    return;
  }
  for (std::size_t r = 0; r < ordered_.size();) {
    const CatalogRow header = ordered_[r];
    rows_.push_back(header);
    const bool hidden = collapsed_.contains(catalog_->group(catalog_->group_of(header.product)));
    if (hidden) {
      r += 1 + header.count;
      continue;
    }
    rows_.insert(rows_.end(), ordered_.begin() + static_cast<std::ptrdiff_t>(r + 1),
                 ordered_.begin() + static_cast<std::ptrdiff_t>(r + 1 + header.count));
    r += 1 + header.count;
  }
}

void CatalogView::sum_offsets() {
  work_.offsets = true;
  offsets_.resize(rows_.size() + 1);
  double at = 0;
  offsets_[0] = 0;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    at += rows_[r].header() ? heights_.header : heights_.product;
    offsets_[r + 1] = at;
  }
}

VisibleRows CatalogView::visible(double top, double bottom) const {
  const std::size_t rows = rows_.size();
  const auto at_or_above_top =
      static_cast<std::size_t>(std::upper_bound(offsets_.begin(), offsets_.end(), top) - offsets_.begin());
  const auto above_bottom =
      static_cast<std::size_t>(std::lower_bound(offsets_.begin(), offsets_.end(), bottom) - offsets_.begin());
  const std::size_t first = std::min(at_or_above_top > 0 ? at_or_above_top - 1 : 0, rows);
  return {first, std::max(first, std::min(above_bottom, rows))};
}

}  // namespace brovik::app
