#pragma once
// The catalogue feature: the store's products as the window holds them, the list's search and
// grouping choices, and the import's progress. Only the session start and a finished import
// replace the catalogue, each through a build that indexes the products off the window's
// thread; the frame installs it when it is done. The screens write the search field and the
// collapsed models, and ask for an import through `request_catalog_refresh`.
#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/import_progress.hpp"
#include "app/catalogue/build.hpp"
#include "app/catalogue/index.hpp"
#include "app/catalogue/kept.hpp"
#include "app/catalogue/list.hpp"
#include "app/catalogue/status.hpp"
#include "base/result.hpp"
#include "model/product.hpp"

namespace brovik {
class LocalStore;
class SignInError;
namespace worker {
struct ImportedCatalog;
}
}  // namespace brovik

namespace brovik::app {

struct RetailApp;

struct CatalogueState {
  // Never null; replaced only by `install_built_catalogue`.
  std::shared_ptr<const Catalog> catalog = Catalog::empty();
  // The catalogue being indexed; a newer one drops it, and so does the session reset with the
  // slice, so an older session's products are never installed.
  std::optional<CatalogBuild> build;
  std::optional<std::string> updated;  // decimal Unix seconds of the last import
  std::set<GroupKey> collapsed_groups;
  std::string picker_query;
  std::optional<api::ImportProgress> import_progress;
  std::optional<std::chrono::steady_clock::time_point> import_started;
  std::optional<std::string> import_error;

  // The screen's own caches: the list's rows and the status block, composed again only when
  // what they show changes, and the products whose rows the last frame drew.
  CatalogView list;
  CatalogStatusCache status_block;
  std::vector<std::uint32_t> drawn;
};
// The session's slice of this feature.
CatalogueState& catalogue_of(RetailApp& app);
const CatalogueState& catalogue_of(const RetailApp& app);

// The catalogue the account's store holds, for a session's start: its build is started, and
// `stored_nothing` tells a store that has never held a catalogue (no products, no import).
// `built` runs on the build's thread when the catalogue can be installed. The grouped view is
// the account's saved choice (grouped when none was saved or it cannot be read).
struct OpenedCatalogue {
  CatalogueState state;
  bool stored_nothing = false;
  bool group_catalog = true;
};
Result<OpenedCatalogue, SignInError> open_catalogue(LocalStore& store, std::function<void()> built);

// The session's start installs the opened catalogue: its slice, and its view in the kept fields.
void install_opened_catalogue(RetailApp& app, OpenedCatalogue opened);

// The catalogue whose build has finished replaces the one shown; true when one was installed.
// The frame's rules call it once a frame, with what follows a new catalogue in the other
// features (`install_new_catalogue`, window/frame_rules.hpp).
bool install_built_catalogue(RetailApp& app);

// Starts an import of the selected store's catalogue; nothing without a selected store, nor
// while a main worker command is out (an import would wait behind it with its instants set).
void request_catalog_refresh(RetailApp& app);

// The picker "Добавить товары в продажу" opens on the whole catalogue: its search is emptied.
void clear_picker_query(RetailApp& app);

// The main worker's import events: a progress notice, the finished import of the session's
// account (the products to build, the refreshed scope; true when taken, false for another
// account's), a failure. The event pump brings the other features along after a taken import.
void apply_import_progress(RetailApp& app, const api::ImportProgress& progress);
bool take_over_catalogue(RetailApp& app, worker::ImportedCatalog imported);
void catalogue_import_failed(RetailApp& app, const SignInError& error);

// The switch "По моделям": kept in the account's store at once; a failure to store it leaves it
// changed for this window and says so in the status line.
void set_group_catalog(RetailApp& app, bool grouped);

// ---- The screens (catalogue_screen.cpp) ----

// The section "Товары": the import status, the search bar, the list and the product card.
void show_catalogue_screen(RetailApp& app);
// Where the catalogue stands; also drawn on the sale screen.
void show_catalogue_status(RetailApp& app);
// The list of `picker_query`'s matches with its toolbar; the window "Добавить товары в
// продажу" draws it under its own search field (`show_product_picker`).
void show_product_list(RetailApp& app);
void show_product_picker(RetailApp& app);

}  // namespace brovik::app
