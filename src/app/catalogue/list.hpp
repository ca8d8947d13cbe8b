#pragma once
// The rows of the catalogue list, computed when what they show changes, not every frame.
//
// How the screen uses it (the product list of "Товары" and of the window "Добавить товары в
// продажу" share one view, as they share one search text):
//
//   view.update(catalogue, picker_query, group_catalog, collapsed_groups, heights);
//   // the toolbar: view.match_count(); the scroll area's content height: view.content_height()
//   const VisibleRows shown = view.visible(scroll_y, scroll_y + area_height);
//   // space of view.row_top(shown.first), then for r in [shown.first, shown.end):
//   //   const CatalogRow row = view.rows()[r]; const Product& p = view.product(row);
//   //   row.header() ? header row with row.count : product row
//
// - Call `update` once a frame, before drawing the list, with the frame's inputs: the
//   catalogue the state holds (`Catalog`, catalog_index.hpp), the raw search text, the switch
//   "По моделям", the collapsed models and the two row heights the drawing measures. When none
//   of them changed since the last call it compares them and returns: no allocation, no scan.
// - A change of the search text filters again; a text that holds the previous one (a typed
//   letter) looks only at the previous matches. A change of the switch or of the collapsed set
//   orders or cuts the rows again without searching; a change of the heights only moves the
//   offsets. A new catalogue (another version) starts over.
// - Rows hold catalogue indices. `rows()`, `product(row)` and the offsets stay valid until the
//   next `update` that changes something; the view keeps the catalogue they index alive, so a
//   catalogue replaced in the state meanwhile does not invalidate them.
// - A collapse click recorded while drawing goes into the collapsed set after the list has
//   been drawn; the next frame's `update` sees the changed set.
// - The view is the window thread's, like the rest of the state; it may be reset by value
//   with the session (the next `update` rebuilds).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/catalogue/index.hpp"

namespace brovik::app {

// One row of the list: a product row, or the header row of a model.
struct CatalogRow {
  std::uint32_t product = 0;  // index into the catalogue's products
  std::uint32_t count = 0;    // a header's number of listed products; 0 for a product row
  bool header() const { return count != 0; }
  friend bool operator==(const CatalogRow&, const CatalogRow&) = default;
};

// The heights of the two kinds of rows, item spacing included.
struct RowHeights {
  double header = 50;
  double product = 118;
  friend bool operator==(const RowHeights&, const RowHeights&) = default;
};

// The rows [first, end) that meet the visible range.
struct VisibleRows {
  std::size_t first = 0;
  std::size_t end = 0;
  friend bool operator==(const VisibleRows&, const VisibleRows&) = default;
};

class CatalogView {
 public:
  // What the last `update` did, for the tests and the benchmarks.
  struct Work {
    bool searched = false;        // the matches were computed again
    std::size_t looked_at = 0;    // products the search looked at
    bool ordered = false;         // the grouped order was computed again
    bool rows = false;            // the rows were cut again
    bool offsets = false;         // the offsets were summed again
  };

  // Returns true when the rows or their offsets changed.
  bool update(const std::shared_ptr<const Catalog>& catalog, std::string_view query, bool grouped,
              const std::set<GroupKey>& collapsed, RowHeights heights = {});

  // The number of matching products ("Товаров: {}").
  std::size_t match_count() const { return matches_.size(); }
  std::span<const CatalogRow> rows() const {
    return rows_are_ordered_ ? std::span<const CatalogRow>(ordered_).first(ordered_rows_)
                             : std::span<const CatalogRow>(rows_);
  }
  const Product& product(CatalogRow row) const { return catalog_->products()[row.product]; }
  // rows().size() + 1 offsets from 0: each row's top, then the bottom of the last.
  std::span<const double> offsets() const { return offsets_; }
  double row_top(std::size_t row) const { return offsets_[row]; }
  double content_height() const { return offsets_.back(); }
  // The rows to draw for the visible range [top, bottom) in content coordinates: from the last
  // row starting at or above `top` to the last row starting above `bottom`.
  VisibleRows visible(double top, double bottom) const;

  const Work& last_work() const { return work_; }

 private:
  void search(const std::string& needle, bool same_catalog);
  void order();
  void cut_rows();
  void sum_offsets();

  std::shared_ptr<const Catalog> catalog_;
  std::uint64_t version_ = ~std::uint64_t{0};  // no catalogue yet
  std::string query_;                           // as typed
  std::string needle_;                          // normalized
  bool grouped_ = false;
  std::set<GroupKey> collapsed_;
  RowHeights heights_;

  std::vector<std::uint32_t> matches_;  // catalogue order
  // Grouped, nothing collapsed: the first `ordered_rows_`. Sized for the whole catalogue, so
  // that ordering again allocates nothing.
  std::vector<CatalogRow> ordered_;
  std::size_t ordered_rows_ = 0;
  std::vector<CatalogRow> rows_;  // unless `rows_are_ordered_`
  bool rows_are_ordered_ = false;
  std::vector<double> offsets_ = {0.0};
  Work work_;

  // Kept between builds so that ordering again allocates nothing.
  std::vector<std::uint32_t> scratch_;
  // The groups whose first product is no match, keyed by their first match's name rank.
  std::vector<std::uint64_t> displaced_;
  std::vector<std::uint64_t> group_spare_;
  std::vector<std::uint32_t> group_seen_;
  std::vector<std::uint8_t> matched_;
  std::uint32_t stamp_ = 0;
};

}  // namespace brovik::app
