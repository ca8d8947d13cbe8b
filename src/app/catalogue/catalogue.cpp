// The catalogue's actions: the catalogue of a session's start, the import asked for, and the
// main worker's import events.
#include <string>
#include <utility>

#include "app/catalogue/catalogue.hpp"
#include "app/catalogue/texts.hpp"
#include "app/core/app_state.hpp"
#include "app/core/workers.hpp"
#include "store/catalog.hpp"
#include "store/settings.hpp"

namespace brovik::app {

Result<OpenedCatalogue, SignInError> open_catalogue(LocalStore& store, std::function<void()> built) {
  auto products = load_catalog(store);
  if (!products) return fail(std::move(products).error());
  auto updated = read_catalog_updated(store);
  if (!updated) return fail(std::move(updated).error());
  OpenedCatalogue opened;
  opened.stored_nothing = products->empty() && !updated->has_value();
  opened.state.updated = std::move(updated).value();
  opened.state.build.emplace(std::move(products).value(), std::move(built));
  auto group = load_group_catalog(store, kGroupCatalogKey);
  opened.group_catalog = group && group->has_value() ? **group : true;
  return opened;
}

void install_opened_catalogue(RetailApp& app, OpenedCatalogue opened) {
  catalogue_of(app) = std::move(opened.state);
  catalogue_kept_of(app).group_catalog = opened.group_catalog;
}

bool install_built_catalogue(RetailApp& app) {
  CatalogueState& catalogue = catalogue_of(app);
  if (!catalogue.build) return false;
  auto built = catalogue.build->take();
  if (!built) return false;
  catalogue.build.reset();
  catalogue.catalog = std::move(built);
  return true;
}

void request_catalog_refresh(RetailApp& app) {
  if (!app.selected_store || main_busy(app)) return;
  CatalogueState& catalogue = catalogue_of(app);
  const auto now = app.clock.monotonic();
  catalogue_kept_of(app).last_auto_refresh = now;
  catalogue.import_started = now;
  catalogue.import_progress = api::ImportProgress{};
  catalogue.import_error.reset();
  if (!send_worker_command(app, worker::command::ImportCatalog{*app.selected_store})) {
    catalogue.import_progress.reset();
    catalogue.import_started.reset();
    catalogue.import_error = app.status_text;
  }
}

void clear_picker_query(RetailApp& app) { catalogue_of(app).picker_query.clear(); }

void apply_import_progress(RetailApp& app, const api::ImportProgress& progress) {
  catalogue_of(app).import_progress = progress;
}

bool take_over_catalogue(RetailApp& app, worker::ImportedCatalog imported) {
  if (!session_of(app, imported.scope)) return false;
  CatalogueState& catalogue = catalogue_of(app);
  const std::size_t count = imported.products.size();
  catalogue.build.emplace(std::move(imported.products), redraw_request(app));
  catalogue.updated = std::to_string(imported.updated_at);
  catalogue.import_progress.reset();
  catalogue.import_started.reset();
  catalogue.import_error.reset();
  take_refreshed_scope(app, std::move(imported.scope));
  set_status_line(app, std::string(text::import_finished_prefix) + std::to_string(count) +
                           std::string(text::import_finished_suffix));
  return true;
}

void catalogue_import_failed(RetailApp& app, const SignInError& error) {
  if (session_ended_by(app, error)) return;
  CatalogueState& catalogue = catalogue_of(app);
  catalogue.import_progress.reset();
  catalogue.import_started.reset();
  catalogue.import_error = session_error_text(error);
  set_status_line(app, session_error_text(error));
}

void set_group_catalog(RetailApp& app, bool grouped) {
  catalogue_kept_of(app).group_catalog = grouped;
  if (!app.local_store) return;
  if (auto saved = save_group_catalog(*app.local_store, kGroupCatalogKey, grouped); !saved)
    set_status_line(app, session_error_text(saved.error()));
}

}  // namespace brovik::app
