/*
 * Turns the catalogue's state into the status block's look and styled lines, and caches the
 * result. `catalog_status` takes the first case that fits: the summary line, then a running
 * import, then a failed import, then no catalogue yet, and finally an empty one.
 * `CatalogStatusCache::update` compares its input with the last one through `same` and composes
 * again only on a change. It keeps its own copies of the borrowed texts so the comparison stays
 * valid.
 */
#include "app/catalogue/status.hpp"

#include <algorithm>

#include "app/catalogue/texts.hpp"
#include "app/look/filled_line.hpp"
#include "model/text_helpers.hpp"

namespace brovik::app {

namespace {

// The block's lines are kept until what they say changes, so each is an own copy of the line.
template <class... Values>
std::string filled(std::string_view pattern, const Values&... values) {
  return std::string(filled_line(pattern, values...));
}

}  // namespace

std::int64_t elapsed_seconds(std::chrono::steady_clock::time_point started, std::chrono::steady_clock::time_point now) {
  if (now < started) return 0;
  return std::chrono::duration_cast<std::chrono::seconds>(now - started).count();
}

CatalogStatus catalog_status(const CatalogStatusInput& in) {
  using Style = CatalogStatus::Style;
  using Look = CatalogStatus::Look;
  CatalogStatus out;
  // The summary line needs at least one product; with 0 products and an `updated` time, the code
  // falls through to the empty-catalogue box at the end.
  if (!in.error && !in.progress && in.products > 0) {
    out.look = Look::Line;
    out.lines.push_back({Style::Small, filled(text::catalogue_loaded_count, in.products)});
    if (in.updated)
      out.lines.push_back({Style::Small, filled(text::catalogue_updated_at, format_stored_time(*in.updated))});
    return out;
  }
  // A running import wins over an error: with both set, the Importing box is shown.
  if (in.progress) {
    const auto& p = *in.progress;
    out.look = Look::Importing;
    out.lines.push_back({Style::Bold, std::string(text::import_running)});
    if (p.stage == 0) {
      out.lines.push_back({Style::Plain, std::string(text::import_stage_connecting)});
    } else if (p.stage == 1) {
      out.lines.push_back({Style::Plain, filled(text::import_stage_pages, p.received, p.page)});
    } else {
      out.lines.push_back({Style::Plain, filled(text::import_stage_saving, p.received)});
    }
    // For example, 150 received of 100 total is clamped to a fill of 1.0; a total of 0, or none,
    // leaves no bar.
    if (p.total && *p.total > 0)
      out.progress = std::min(1.0f, static_cast<float>(static_cast<double>(p.received) / static_cast<double>(*p.total)));
    if (in.elapsed_seconds)
      out.lines.push_back(
          {Style::Small, filled(text::import_elapsed, std::max<std::int64_t>(0, *in.elapsed_seconds))});
    return out;
  }
  if (in.error) {
    out.look = Look::Failed;
    out.lines.push_back({Style::ErrorBold, std::string(text::import_failed)});
    out.lines.push_back({Style::Plain, std::string(*in.error)});
    // The previous catalogue's count appears only when an earlier import succeeded.
    if (in.updated) out.lines.push_back({Style::Small, filled(text::import_previous_kept, in.products)});
    return out;
  }
  if (!in.updated) {
    out.look = Look::NotLoaded;
    out.lines.push_back({Style::Bold, std::string(text::catalogue_not_loaded)});
    out.lines.push_back(
        {Style::Small, std::string(in.store_selected ? text::import_hint_store : text::import_hint_no_store)});
    return out;
  }
  // Reached only with no progress, no error, 0 products and an `updated` time.
  out.look = Look::CameEmpty;
  out.lines.push_back({Style::Bold, filled(text::catalogue_imported_count, in.products)});
  out.lines.push_back({Style::Small, filled(text::catalogue_last_update, format_stored_time(*in.updated))});
  out.lines.push_back({Style::Plain, std::string(text::catalogue_came_empty)});
  return out;
}

bool CatalogStatusCache::same(const CatalogStatusInput& in) const {
  // `filled_` is false before the first update, so the first call always composes.
  return filled_ && in.products == last_.products && in.store_selected == last_.store_selected &&
         in.progress == last_.progress && in.error == last_.error && in.updated == last_.updated &&
         in.elapsed_seconds == last_.elapsed_seconds;
}

const CatalogStatus& CatalogStatusCache::update(const CatalogStatusInput& in) {
  if (same(in)) return status_;
  filled_ = true;
  last_ = in;
  // Own copies, so that the next frame compares against what this one showed.
  error_ = in.error ? std::optional<std::string>(*in.error) : std::nullopt;
  updated_ = in.updated ? std::optional<std::string>(*in.updated) : std::nullopt;
  // Copying `in` above left `last_`'s views on the caller's texts; they are pointed at the copies
  // here so they outlive the caller's strings.
  last_.error = error_ ? std::optional<std::string_view>(*error_) : std::nullopt;
  last_.updated = updated_ ? std::optional<std::string_view>(*updated_) : std::nullopt;
  status_ = catalog_status(in);
  return status_;
}

}  // namespace brovik::app
