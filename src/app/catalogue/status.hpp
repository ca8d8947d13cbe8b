#pragma once
// Where the store's catalogue stands, as the block above the catalogue list and the sale
// screen shows it: the summary line, or a box for a running import, a failed import, no
// catalogue yet, or an empty one. The block is drawn every frame; `CatalogStatusCache`
// composes its texts again only when what they say changes (the elapsed seconds tick once a
// second while an import runs).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brovik::app {

// What the block is made from, as the window's state holds it; the texts are borrowed.
struct CatalogStatusInput {
  struct Progress {
    std::uint8_t stage = 0;  // 0 connecting, 1 loading pages, 2 saving
    std::uint64_t received = 0;
    std::uint64_t page = 0;
    std::optional<std::uint64_t> total;
    friend bool operator==(const Progress&, const Progress&) = default;
  };
  std::size_t products = 0;
  bool store_selected = false;
  std::optional<Progress> progress;       // while an import runs
  std::optional<std::string_view> error;  // the last import's failure
  std::optional<std::string_view> updated;  // decimal Unix seconds of the last successful import
  std::optional<std::int64_t> elapsed_seconds;  // since the running import was asked for
};

// Whole seconds from `started` to `now` on the monotonic clock; 0 when the clock reads earlier.
std::int64_t elapsed_seconds(std::chrono::steady_clock::time_point started, std::chrono::steady_clock::time_point now);

struct CatalogStatus {
  // Line: the lines side by side in small type, no box. The boxes: the lines one under the
  // other; Failed has the error fill, the others the information fill.
  enum class Look { Line, Importing, Failed, NotLoaded, CameEmpty };
  enum class Style { Plain, Small, Bold, ErrorBold };
  struct Line {
    Style style = Style::Plain;
    std::string text;
    friend bool operator==(const Line&, const Line&) = default;
  };
  Look look = Look::Line;
  std::vector<Line> lines;  // Importing: a spinner beside the first
  // Importing with a known total above 0: the bar's fill, 0 to 1, drawn after the stage line.
  std::optional<float> progress;
  friend bool operator==(const CatalogStatus&, const CatalogStatus&) = default;
};

CatalogStatus catalog_status(const CatalogStatusInput& input);

class CatalogStatusCache {
 public:
  // The status of `input`, composed again only when it differs from the last one's.
  const CatalogStatus& update(const CatalogStatusInput& input);

 private:
  bool same(const CatalogStatusInput& input) const;

  bool filled_ = false;
  CatalogStatusInput last_;  // its texts point into the two below
  std::optional<std::string> error_;
  std::optional<std::string> updated_;
  CatalogStatus status_;
};

}  // namespace brovik::app
