// The labels' actions: the choices of a session's start, the print worker's sender and its
// answers. An answer of an ended or expired session is dropped, its busy mark included.
#include <string>
#include <utility>

#include "api/sale_scope.hpp"
#include "app/app_state.hpp"
#include "app/texts.hpp"
#include "app/workers.hpp"
#include "base/texts.hpp"
#include "labels/template_checks.hpp"
#include "store/settings.hpp"

namespace brovik::app {
namespace {

bool print_event_current(const RetailApp& app, const printing::PrintEvent& event) {
  return event.generation == app.session_generation && app.sale_scope &&
         app.clock.unix_seconds() < app.sale_scope->expires_at;
}

void apply_print_event(RetailApp& app, printing::PrintEvent event) {
  LabelsState& labels = app.session.labels;
  app.print_busy = false;
  if (!event.result) {
    if (event.kind == printing::PrintKind::RenderLabel) labels.print_after_render = false;
    labels.status = session_error_text(event.result.error());
    return;
  }
  if (auto* listed = std::get_if<printing::PrintersListed>(&*event.result)) {
    labels.printers = std::move(listed->names);
    labels.status = labels.printers.empty() ? text::printers_none : text::printers_refreshed;
  } else if (auto* rendered = std::get_if<printing::LabelRendered>(&*event.result)) {
    labels.rendered_pdf = std::move(rendered->pdf);
    labels.status = text::label_rendered;
    if (labels.print_after_render) {
      labels.print_after_render = false;
      print_rendered_label(app);
    }
  } else {
    labels.status = text::label_queued;
  }
}

}  // namespace

void open_labels(RetailApp& app, const api::SaleScope& scope) {
  LabelsState& labels = app.session.labels;
  labels.print_settings = {};
  if (app.local_store)
    if (auto settings = load_print_settings(*app.local_store, kPrintSettingsKey))
      labels.print_settings = std::move(settings).value();
  refresh_label_templates(labels, scope);
}

void refresh_label_templates(LabelsState& labels, const api::SaleScope& scope) {
  labels.templates = build_label_template_list(scope);
}

std::vector<labels::LabelTemplate> build_label_template_list(const api::SaleScope& scope) {
  std::vector<labels::LabelTemplate> list{labels::default_label_template()};
  list.insert(list.end(), scope.label_templates.begin(), scope.label_templates.end());
  return list;
}

void send_print_command(RetailApp& app, printing::PrintCommand command) {
  LabelsState& labels = app.session.labels;
  if (!app.sale_scope || app.clock.unix_seconds() >= app.sale_scope->expires_at) {
    labels.status = text::session_invalid;
    return;
  }
  if (app.workers->print.commands.try_send({app.session_generation, std::move(command)}) != TrySend::Sent) {
    labels.status = text::print_worker_busy;
    return;
  }
  app.print_busy = true;
  labels.status.clear();
}

void save_print_settings_ui(RetailApp& app) {
  LabelsState& labels = app.session.labels;
  if (!app.local_store) {
    labels.status = text::session_invalid;
    return;
  }
  auto saved = save_print_settings(*app.local_store, kPrintSettingsKey, labels.print_settings);
  labels.status = saved ? std::string(text::print_settings_saved) : session_error_text(saved.error());
}

void print_rendered_label(RetailApp& app) {
  LabelsState& labels = app.session.labels;
  if (labels.selected_template < labels.templates.size())
    labels.print_settings.template_id = labels.templates[labels.selected_template].id;
  save_print_settings_ui(app);
  if (!labels.rendered_pdf) return;
  send_print_command(app, printing::print_command::PrintPdf{labels.print_settings.printer, labels.copies,
                                                           *labels.rendered_pdf});
}

void drain_print_events(RetailApp& app) {
  while (auto event = app.workers->print.events.try_receive().value)
    if (print_event_current(app, *event)) apply_print_event(app, std::move(*event));
}

}  // namespace brovik::app
