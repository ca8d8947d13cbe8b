// The label dialog's window: the product, the template and its size, the printer, the copies
// and the three buttons. While a print command is out the form is greyed; the template, the size
// and the buttons go through the labels' actions, which refuse then all the same. The printer
// and the copies are the form's own fields, written by their widgets (the equipment settings'
// printer list is never greyed): a command out holds its own copies of them, and a print that
// follows a render takes the printer and the copies the form shows when the label comes back.
#include <imgui.h>

#include <string>

#include "app/core/app_state.hpp"
#include "app/labels/labels.hpp"
#include "app/labels/texts.hpp"
#include "app/look/widgets.hpp"
#include "labels/template_checks.hpp"
#include "printing/printer_job.hpp"

namespace brovik::app {
namespace {

constexpr float kDialogWidth = 510.0f;

void template_combo(LabelsState& labels, const Product& product) {
  const labels::LabelTemplate* chosen = chosen_template(labels);
  const char* closed = chosen != nullptr ? chosen->name.c_str() : text::label_choose_template.data();
  std::optional<TemplateChoice> clicked;
  if (ImGui::BeginCombo("##label-template", closed)) {
    for (std::size_t i = 0; i < labels.templates.size(); ++i) {
      const labels::LabelTemplate& t = labels.templates[i];
      if (!labels::template_matches_category(t, product)) continue;
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(t.name.c_str(), &t == chosen)) clicked = TemplateChoice{i};
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  if (clicked) choose_label_template(labels, *clicked);
}

// The row edits copies of the chosen template's size; a change goes to the labels feature.
void size_row(LabelsState& labels) {
  const labels::LabelTemplate* chosen = chosen_template(labels);
  if (chosen == nullptr) return;
  double width = chosen->width;
  double height = chosen->height;
  text(text::label_size_label, {});
  ImGui::SameLine();
  ImGui::SetNextItemWidth(90.0f);
  bool changed = ImGui::DragScalar("##label-width", ImGuiDataType_Double, &width, 0.1f, &kLabelWidthMm.min, &kLabelWidthMm.max,
                                   "%.1f", ImGuiSliderFlags_AlwaysClamp);
  ImGui::SameLine();
  text(text::label_size_times, {});
  ImGui::SameLine();
  ImGui::SetNextItemWidth(90.0f);
  changed |= ImGui::DragScalar("##label-height", ImGuiDataType_Double, &height, 0.1f, &kLabelHeightMm.min, &kLabelHeightMm.max,
                               "%.1f", ImGuiSliderFlags_AlwaysClamp);
  if (changed) resize_label_template(labels, width, height);
}

}  // namespace

void show_label_printer_combo(RetailApp& app, LabelScreen from) {
  LabelsState& labels = labels_of(app);
  const std::string& printer = labels.print_settings.printer;
  if (ImGui::BeginCombo("##label-printer", printer.empty() ? text::label_choose_printer.data() : printer.c_str())) {
    printer_entries(labels.printers, labels.print_settings.printer);
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  ImGui::BeginDisabled(labels_of(app).print_busy);
  const bool refresh = ImGui::Button(text::label_refresh_printers.data());
  ImGui::EndDisabled();
  if (refresh) send_print_command(app, printing::print_command::ListPrinters{}, from);
}

void show_label_dialog(RetailApp& app) {
  LabelsState& labels = labels_of(app);
  const Product& product = *labels.product;
  text(product.name, {.bold = true, .wrap = true});
  text(text::label_article_prefix, {});
  ImGui::SameLine(0.0f, 0.0f);
  text(product.article, {});
  ImGui::Separator();

  ImGui::BeginDisabled(labels_of(app).print_busy);
  template_combo(labels, product);
  size_row(labels);
  text(text::label_paper_note, look::kWeakSmallWrapped);
  show_label_printer_combo(app);
  text(text::label_copies_label, {});
  ImGui::SameLine();
  ImGui::SetNextItemWidth(90.0f);
  ImGui::DragScalar("##label-copies", ImGuiDataType_U16, &labels.copies, 1.0f, &printing::kMinCopies,
                    &printing::kMaxCopies, "%u", ImGuiSliderFlags_AlwaysClamp);
  space(10.0f);
  const bool render = ImGui::Button(text::label_render.data());
  ImGui::SameLine();
  ImGui::BeginDisabled(!labels.rendered_pdf);
  const bool open_pdf = ImGui::Button(text::label_open_pdf.data());
  ImGui::EndDisabled();
  ImGui::BeginDisabled(!print_allowed(labels));
  const bool print = styled_button(text::label_print.data());
  ImGui::EndDisabled();
  ImGui::EndDisabled();

  if (render) render_label(app);
  if (open_pdf) open_rendered_pdf(app);
  if (print) print_label(app);
  if (labels_of(app).print_busy) {
    spinner();
    ImGui::SameLine();
    text(text::label_working, {});
  }
  text(labels.status, {.wrap = true});
}

void draw_label_dialog(RetailApp& app, const ImVec2& place) {
  if (!labels_of(app).product) return;
  bool open = true;
  ImGui::SetNextWindowPos(place, ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(kDialogWidth, 0.0f), ImGuiCond_Appearing);
  // The title shown, and the window's own id whatever the title says.
  static const std::string title = std::string(text::label_dialog_title) + "###label-dialog";
  // Its height follows the status a step leaves in it.
  keep_next_window_inside(title.c_str(), FloatingHeight::FollowsContent);
  if (ImGui::Begin(title.c_str(), &open,
                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings))
    show_label_dialog(app);
  ImGui::End();
  if (!open) close_label_dialog(app);
}

}  // namespace brovik::app
