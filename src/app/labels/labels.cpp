// The labels' actions: the choices of a session's start, the dialog's, the print worker's
// sender and its answers. An answer of an ended or expired session is dropped, its busy mark included.
#include <algorithm>
#include <string>
#include <utility>

#include "api/sale_scope.hpp"
#include "app/core/app_state.hpp"
#include "app/core/workers.hpp"
#include "app/labels/labels.hpp"
#include "app/labels/texts.hpp"
#include "base/texts.hpp"
#include "labels/template_checks.hpp"
#include "printing/pdf_viewer.hpp"
#include "store/settings.hpp"

namespace brovik::app {
namespace {

bool print_event_current(const RetailApp& app, const printing::PrintEvent& event) {
  return event.generation == app.session_generation && app.sale_scope &&
         app.clock.unix_seconds() < app.sale_scope->expires_at;
}

// The chosen template and the dialog's product, copied for the print worker.
std::optional<printing::PrintCommand> render_command(const LabelsState& labels) {
  const labels::LabelTemplate* chosen = chosen_template(labels);
  if (chosen == nullptr || !labels.product) return std::nullopt;
  return printing::PrintCommand{printing::print_command::RenderLabel{*chosen, *labels.product}};
}

void apply_print_event(RetailApp& app, printing::PrintEvent event) {
  LabelsState& labels = labels_of(app);
  labels_of(app).print_busy = false;
  std::string& status = label_status(labels, labels.answer_to);
  if (!event.result) {
    if (event.kind == printing::PrintKind::RenderLabel) labels.print_after_render = false;
    // Every failure of the printer job carries the text of an unconfirmed print; a list that
    // could not be had sent nothing to a printer, so it says what did fail.
    status = event.kind == printing::PrintKind::ListPrinters ? std::string(text::printers_not_listed)
                                                              : session_error_text(event.result.error());
    return;
  }
  if (auto* listed = std::get_if<printing::PrintersListed>(&*event.result)) {
    labels.printers = std::move(listed->names);
    status = labels.printers.empty() ? text::printers_none : text::printers_refreshed;
  } else if (auto* rendered = std::get_if<printing::LabelRendered>(&*event.result)) {
    labels.rendered_pdf = std::move(rendered->pdf);
    status = text::label_rendered;
    if (labels.print_after_render) {
      labels.print_after_render = false;
      print_rendered_label(app);
    }
  } else {
    status = text::label_queued;
  }
}

// A template as the account describes it, without the size the cashier may have set.
labels::LabelTemplate unsized(labels::LabelTemplate label) {
  label.width = 0;
  label.height = 0;
  return label;
}

bool one_with_id(const std::vector<labels::LabelTemplate>& list, std::uint64_t id) {
  return std::count_if(list.begin(), list.end(), [&](const labels::LabelTemplate& t) { return t.id == id; }) == 1;
}

// Where `after` holds the template at `place` of `before`. An identifier that names one template
// in both lists follows the template through an edit on the service. Otherwise only an equal
// template is the same one; of several equal ones (they may differ in the size the cashier gave
// one of them) the k-th stays the k-th. An edited template without a unique identifier cannot
// be told from a new one, so it is not found.
std::optional<std::size_t> same_template(const std::vector<labels::LabelTemplate>& before, std::size_t place,
                                         const std::vector<labels::LabelTemplate>& after) {
  const labels::LabelTemplate& held = before[place];
  if (held.id && one_with_id(before, *held.id) && one_with_id(after, *held.id))
    for (std::size_t i = 0; i < after.size(); ++i)
      if (after[i].id == held.id) return i;
  const labels::LabelTemplate content = unsized(held);
  std::size_t rank = 0;
  for (std::size_t i = 0; i < place; ++i)
    if (unsized(before[i]) == content) ++rank;
  for (std::size_t i = 0; i < after.size(); ++i)
    if (unsized(after[i]) == content && rank-- == 0) return i;
  return std::nullopt;
}

}  // namespace

void open_labels(RetailApp& app, const api::SaleScope& scope) {
  LabelsState& labels = labels_of(app);
  labels.print_settings = {};
  if (app.local_store)
    if (auto settings = load_print_settings(*app.local_store, kPrintSettingsKey))
      labels.print_settings = std::move(settings).value();
  refresh_label_templates(labels, scope);
}

void refresh_label_templates(LabelsState& labels, const api::SaleScope& scope) {
  std::vector<labels::LabelTemplate> rebuilt = build_label_template_list(scope);
  if (labels.chosen) {
    const labels::LabelTemplate* held = chosen_template(labels);
    const auto now = held != nullptr ? same_template(labels.templates, labels.chosen->place, rebuilt) : std::nullopt;
    if (!now || (labels.product && !labels::template_matches_category(rebuilt[*now], *labels.product))) {
      labels.chosen.reset();
      labels.rendered_pdf.reset();
    } else {
      // The size set in the dialog is the cashier's; what else the import changed shows in
      // the next render, not in the label already rendered.
      labels::LabelTemplate& kept = rebuilt[*now];
      kept.width = held->width;
      kept.height = held->height;
      if (kept != *held) labels.rendered_pdf.reset();
      labels.chosen = TemplateChoice{*now};
    }
  }
  labels.templates = std::move(rebuilt);
}

std::optional<TemplateChoice> preselected_template(const std::vector<labels::LabelTemplate>& templates,
                                                   const printing::PrintSettings& settings, const Product& product) {
  const auto first_fitting = [&](const std::optional<std::uint64_t>& id) -> std::optional<TemplateChoice> {
    for (std::size_t i = 0; i < templates.size(); ++i)
      if (templates[i].id == id && labels::template_matches_category(templates[i], product)) return TemplateChoice{i};
    return std::nullopt;
  };
  if (settings.template_id)
    if (auto saved = first_fitting(settings.template_id)) return saved;
  if (auto built_in = first_fitting(std::nullopt)) return built_in;
  if (templates.empty()) return std::nullopt;
  return TemplateChoice{0};
}

const labels::LabelTemplate* chosen_template(const LabelsState& labels) {
  if (!labels.chosen || labels.chosen->place >= labels.templates.size()) return nullptr;
  return &labels.templates[labels.chosen->place];
}

void resize_label_template(LabelsState& labels, double width_mm, double height_mm) {
  if (labels.print_busy || !kLabelWidthMm.holds(width_mm) || !kLabelHeightMm.holds(height_mm)) return;
  if (chosen_template(labels) == nullptr) return;
  labels::LabelTemplate& chosen = labels.templates[labels.chosen->place];
  if (chosen.width == width_mm && chosen.height == height_mm) return;
  chosen.width = width_mm;
  chosen.height = height_mm;
  labels.rendered_pdf.reset();
}

bool print_allowed(const LabelsState& labels) {
  return std::find(labels.printers.begin(), labels.printers.end(), labels.print_settings.printer) !=
         labels.printers.end();
}

void print_product_label(RetailApp& app, const Product& product) {
  if (labels_of(app).print_busy) return set_status_line(app, std::string(text::label_operation_running));
  LabelsState& labels = labels_of(app);
  labels.chosen = preselected_template(labels.templates, labels.print_settings, product);
  labels.print_after_render = false;
  labels.product = product;
  labels.copies = 1;
  labels.rendered_pdf.reset();
  labels.status.clear();
  if (labels.printers.empty()) send_print_command(app, printing::print_command::ListPrinters{});
}

void close_label_dialog(RetailApp& app) {
  LabelsState& labels = labels_of(app);
  labels.print_after_render = false;
  labels.product.reset();
  labels.rendered_pdf.reset();
}

void choose_label_template(LabelsState& labels, TemplateChoice choice) {
  if (labels.print_busy || labels.chosen == choice) return;
  labels.chosen = choice;
  labels.rendered_pdf.reset();
}

void render_label(RetailApp& app) {
  if (auto command = render_command(labels_of(app))) send_print_command(app, std::move(*command));
}

void print_label(RetailApp& app) {
  LabelsState& labels = labels_of(app);
  // Refused before the choice is saved, as the sender would refuse the print.
  if (labels.print_busy) {
    labels.status = text::print_worker_busy;
    return;
  }
  if (labels.rendered_pdf) return print_rendered_label(app);
  auto command = render_command(labels);
  // The print follows the render only when the render went: a refused one must not leave a
  // later render printing by itself.
  if (command && send_print_command(app, std::move(*command))) labels.print_after_render = true;
}

void open_rendered_pdf(RetailApp& app) {
  LabelsState& labels = labels_of(app);
  if (!labels.rendered_pdf) return;
  auto opened = printing::open_pdf_in_viewer(*labels.rendered_pdf);
  if (!opened) {
    labels.opening_since.reset();
    labels.status = session_error_text(opened.error());
    return;
  }
  labels.opened_pdf.reset();
  labels.opened_pdf.emplace(std::move(opened).value());
  // The opener tells in a later frame whether a viewer showed the file (follow_pdf_opening).
  labels.opening_since = app.clock.monotonic();
}

void follow_pdf_opening(RetailApp& app) {
  LabelsState& labels = labels_of(app);
  if (!pdf_opening_pending(labels)) return;
  auto outcome = printing::viewer_outcome(*labels.opened_pdf, app.clock.monotonic() - *labels.opening_since);
  if (!outcome) return;
  labels.opening_since.reset();
  if (*outcome) {
    labels.status = text::label_pdf_opened;
    return;
  }
  labels.status = session_error_text(outcome->error());
  labels.opened_pdf.reset();
}

bool pdf_opening_pending(const LabelsState& labels) { return labels.opening_since && labels.opened_pdf; }

std::vector<labels::LabelTemplate> build_label_template_list(const api::SaleScope& scope) {
  std::vector<labels::LabelTemplate> list{labels::default_label_template()};
  list.insert(list.end(), scope.label_templates.begin(), scope.label_templates.end());
  return list;
}

std::string& label_status(LabelsState& labels, LabelScreen screen) {
  return screen == LabelScreen::PrinterCard ? labels.card_status : labels.status;
}

bool send_print_command(RetailApp& app, printing::PrintCommand command, LabelScreen from) {
  LabelsState& labels = labels_of(app);
  std::string& status = label_status(labels, from);
  if (!app.sale_scope || app.clock.unix_seconds() >= app.sale_scope->expires_at) {
    status = text::session_invalid;
    return false;
  }
  if (labels.print_busy ||
      app.workers->print.commands.try_send({app.session_generation, std::move(command)}) != TrySend::Sent) {
    status = text::print_worker_busy;
    return false;
  }
  labels_of(app).print_busy = true;
  labels.answer_to = from;
  status.clear();
  return true;
}

void save_print_settings_ui(RetailApp& app, LabelScreen from) {
  LabelsState& labels = labels_of(app);
  std::string& status = label_status(labels, from);
  if (!app.local_store) {
    status = text::session_invalid;
    return;
  }
  auto saved = save_print_settings(*app.local_store, kPrintSettingsKey, labels.print_settings);
  status = saved ? std::string(text::print_settings_saved) : session_error_text(saved.error());
}

void print_rendered_label(RetailApp& app) {
  LabelsState& labels = labels_of(app);
  if (const labels::LabelTemplate* chosen = chosen_template(labels)) labels.print_settings.template_id = chosen->id;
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
