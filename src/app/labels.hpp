#pragma once
// The labels feature: the label dialog's choices, the printers and the rendered label. The
// print worker renders, lists and prints; its answers of this session land here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "labels/label_template.hpp"
#include "model/print_settings.hpp"
#include "model/product.hpp"
#include "platform/temp_file.hpp"
#include "printing/print_worker.hpp"

namespace brovik::api {
struct SaleScope;
}

namespace brovik::app {

struct RetailApp;

struct LabelsState {
  printing::PrintSettings print_settings;
  std::vector<labels::LabelTemplate> templates;
  std::optional<Product> product;  // the label dialog is open while present
  std::vector<std::string> printers;
  std::string status;
  std::optional<std::string> rendered_pdf;
  std::optional<platform::TempFile> opened_pdf;
  std::size_t selected_template = 0;  // out of range: no template chosen
  std::uint16_t copies = 1;
  bool print_after_render = false;
};

// The label choices of a session's start: the saved print settings (the defaults when they
// cannot be read) and the account's templates.
void open_labels(RetailApp& app, const api::SaleScope& scope);

// The account's templates as a refreshed scope names them.
void refresh_label_templates(LabelsState& labels, const api::SaleScope& scope);

// The built-in template followed by the account's templates.
std::vector<labels::LabelTemplate> build_label_template_list(const api::SaleScope& scope);

// The print worker's one sender, and the print of the rendered label with the current choice.
void send_print_command(RetailApp& app, printing::PrintCommand command);
void print_rendered_label(RetailApp& app);
void save_print_settings_ui(RetailApp& app);

// The print worker's events of this session waiting now.
void drain_print_events(RetailApp& app);

}  // namespace brovik::app
