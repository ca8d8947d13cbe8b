#pragma once
// What the catalogue keeps between sessions, in the window's core rather than in the session's
// slice: the grouped view (read from the account's store at each session start) and the clock
// of the automatic refresh.
#include <chrono>

namespace brovik::app {

struct CatalogueKept {
  bool group_catalog = true;
  // The last automatic catalogue refresh, or the window's creation.
  std::chrono::steady_clock::time_point last_auto_refresh;
};

}  // namespace brovik::app
