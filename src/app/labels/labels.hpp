#pragma once
// The labels feature: the label dialog's choices, the printers and the rendered label. The
// print worker renders, lists and prints; its answers of this session land here.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "labels/label_template.hpp"
#include "model/print_settings.hpp"
#include "model/product.hpp"
#include "printing/pdf_viewer.hpp"
#include "printing/print_worker.hpp"

struct ImVec2;

namespace brovik::api {
struct SaleScope;
}

namespace brovik::app {

struct RetailApp;

// The template the dialog uses: its place in the list of templates. Within one list the place
// tells every template apart, which the account's identifier cannot: a template may have
// none, and two may share one. Every catalogue import rebuilds the list, and the rebuild
// carries the choice to the same template's new place or drops it (`refresh_label_templates`),
// so a place never comes to name another template.
struct TemplateChoice {
  std::size_t place = 0;
  friend bool operator==(const TemplateChoice&, const TemplateChoice&) = default;
};

// The two screens with label controls, each with its own status line: the dialog and the
// printer card of the equipment settings. A print worker's answer shows on the screen whose
// controls sent the command.
enum class LabelScreen : std::uint8_t { Dialog, PrinterCard };

struct LabelsState {
  printing::PrintSettings print_settings;
  std::vector<labels::LabelTemplate> templates;
  std::optional<Product> product;  // the label dialog is open while present
  // A print worker command is out: set by its sender, cleared by its answer.
  bool print_busy = false;
  std::vector<std::string> printers;
  std::string status;       // the dialog's
  std::string card_status;  // the printer card's
  LabelScreen answer_to = LabelScreen::Dialog;
  std::optional<std::string> rendered_pdf;
  std::optional<printing::PdfInViewer> opened_pdf;
  // When the opener of `opened_pdf` was started, while it has not yet told how it went.
  std::optional<std::chrono::steady_clock::time_point> opening_since;
  std::optional<TemplateChoice> chosen;  // none: no template chosen
  std::uint16_t copies = 1;
  bool print_after_render = false;
};
// The session's slice of this feature.
LabelsState& labels_of(RetailApp& app);
const LabelsState& labels_of(const RetailApp& app);

// The label choices of a session's start: the saved print settings (the defaults when they
// cannot be read) and the account's templates.
void open_labels(RetailApp& app, const api::SaleScope& scope);

// The account's templates as a refreshed scope names them. The chosen template is found again
// in the new list, with the size it was given in the dialog: by its identifier where that names
// one template in the old list and in the new, else by its content (the size aside), the k-th
// of equal templates staying the k-th. A choice the new list no longer offers for the dialog's
// product is dropped, and so is a rendered label that no longer shows the choice.
void refresh_label_templates(LabelsState& labels, const api::SaleScope& scope);

// The built-in template followed by the account's templates.
std::vector<labels::LabelTemplate> build_label_template_list(const api::SaleScope& scope);

// The template the dialog proposes for a product: the saved template when it suits the
// product's category, else the first suitable one without an identifier (the built-in), else
// the first of the list; none for an empty list.
std::optional<TemplateChoice> preselected_template(const std::vector<labels::LabelTemplate>& templates,
                                                   const printing::PrintSettings& settings, const Product& product);

// The chosen template in the list; none when nothing is chosen or the list lacks it.
const labels::LabelTemplate* chosen_template(const LabelsState& labels);

// The sizes, in millimetres, a template may be given in the dialog: its drag values' limits,
// and what `resize_label_template` takes.
struct LabelSizeRange {
  double min = 0;
  double max = 0;
  bool holds(double mm) const { return mm >= min && mm <= max; }
};
inline constexpr LabelSizeRange kLabelWidthMm{10.0, 210.0};
inline constexpr LabelSizeRange kLabelHeightMm{10.0, 297.0};

// The dialog's size row: the chosen template's size for this session's labels (the account's
// templates are not saved back); a label rendered at the old size is dropped. A size out of
// range, or any while a print command is out (its answer is the label of the size it was
// sent with), changes nothing.
void resize_label_template(LabelsState& labels, double width_mm, double height_mm);

// "Напечатать на принтере" is offered only for a printer the print worker last listed.
bool print_allowed(const LabelsState& labels);

// The dialog: opened for a product (refused while a print command is out), closed, a template
// chosen (the rendered label no longer shows it), and its three buttons. While a print command
// is out a template is not chosen, and the render and the print are refused as their sender
// refuses (below), nothing saved.
void print_product_label(RetailApp& app, const Product& product);
void close_label_dialog(RetailApp& app);
void choose_label_template(LabelsState& labels, TemplateChoice choice);
void render_label(RetailApp& app);
void print_label(RetailApp& app);
void open_rendered_pdf(RetailApp& app);

// The status line of one of the two screens.
std::string& label_status(LabelsState& labels, LabelScreen screen);

// "Открыть PDF" is reported once the opener has told: success only when it showed the file.
// Followed once a frame; pending while the opener has not told yet.
void follow_pdf_opening(RetailApp& app);
bool pdf_opening_pending(const LabelsState& labels);

// The print worker's one sender, true when the command went; and the print of the rendered
// label with the current choice. A refusal, and later the answer, show on `from`. One command
// is out at a time: a second is refused as a full channel is, so that the first answer clears
// a busy mark that no other command still holds.
bool send_print_command(RetailApp& app, printing::PrintCommand command, LabelScreen from = LabelScreen::Dialog);
void print_rendered_label(RetailApp& app);
void save_print_settings_ui(RetailApp& app, LabelScreen from = LabelScreen::Dialog);

// The screens: the dialog's contents, the printer drop-down it shares with the equipment
// settings, and the dialog's window, which the frame draws while its product is set and first
// places at `place`.
void show_label_dialog(RetailApp& app);
void show_label_printer_combo(RetailApp& app, LabelScreen from = LabelScreen::Dialog);
void draw_label_dialog(RetailApp& app, const ImVec2& place);

// The print worker's events of this session waiting now.
void drain_print_events(RetailApp& app);

}  // namespace brovik::app
