#pragma once
// What the catalogue keeps between sessions, outside the session's slice: the grouped view (read
// from the account's store at each session start) and the clock of the automatic refresh.
#include <chrono>

namespace brovik::app {

struct RetailApp;

struct CatalogueKept {
  bool group_catalog = true;
  // The last automatic catalogue refresh, or the window's creation.
  std::chrono::steady_clock::time_point last_auto_refresh;
};
// The catalogue's kept fields, for the window's life.
CatalogueKept& catalogue_kept_of(RetailApp& app);
const CatalogueKept& catalogue_kept_of(const RetailApp& app);

}  // namespace brovik::app
