/*
 * Both sides of the printer job. run_printer_job, in the parent, sends a DeviceJob as secret JSON
 * to a child of the program's own kind and checks its reply. printer_job_main, in the child, reads
 * that request, lists the installed printers and either answers with them or decodes the PDF and
 * prints it on a named, installed printer. Both sides check the request; failures become the
 * printer-not-confirmed message, except unparsable JSON, which becomes the unsupported-format
 * error.
 */
#include "printing/printer_job.hpp"

#include <algorithm>

#include "base/base64.hpp"
#include "base/texts.hpp"
#include "model/json/json.hpp"
#include "model/secret_json.hpp"
#include "platform/capped_reader.hpp"
#include "platform/child_kinds.hpp"
#include "platform/printers.hpp"
#include "platform/stream_sinks.hpp"
#include "printing/texts.hpp"

namespace brovik::printing {
namespace {

constexpr std::size_t kMaxNameBytes = 512;
constexpr std::size_t kMaxPrinters = 1'000;
constexpr std::size_t kMinPdf = 5;
// 6'291'456 bytes is 6 × 1024 × 1024; kMinPdf is the length of the "%PDF-" prefix that
// validate_print_request also demands.
constexpr std::size_t kMaxPdf = 6'291'456;

SignInError not_confirmed() { return SignInError::message(text::printer_not_confirmed); }

// A failed listing carries the system error as its cause; more than kMaxPrinters names fails with
// the plain message.
Result<std::vector<std::string>, SignInError> printers_now() {
  auto names = platform::installed_printers();
  if (!names) return fail(not_confirmed().with_cause(FailureCause::system(names.error())));
  if (names->size() > kMaxPrinters) return fail(not_confirmed());
  return std::move(names).value();
}

bool is_installed(const std::vector<std::string>& names, std::string_view name) {
  // Byte for byte: a name that differs in letter case is another printer, whatever CUPS
  // itself would make of it.
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Lists the printers again right before the job, so the name is checked against the list as it
// stands when printing starts.
Result<void, SignInError> print_pdf(std::string_view printer, std::string_view pdf, std::uint16_t copies) {
  auto names = printers_now();
  if (!names) return fail(std::move(names).error());
  if (!is_installed(*names, printer)) return fail(not_confirmed());
  auto printed = platform::print_pdf_job(printer, pdf, copies, text::label_print_job_title);
  if (!printed) return fail(not_confirmed().with_cause(FailureCause::system(printed.error())));
  return {};
}

Result<DeviceReply, SignInError> carry_out(const DeviceJob& job) {
  auto names = printers_now();
  if (!names) return fail(std::move(names).error());
  // Both jobs list first; a listing answers with the names, a print with an empty list.
  if (std::holds_alternative<device_job::List>(job)) return DeviceReply{std::move(names).value(), true};

  const auto& print = std::get<device_job::Print>(job);
  if (!valid_printer_name(print.printer) || !is_installed(*names, print.printer)) return fail(not_confirmed());
  std::optional<std::string> pdf = base64_decode(print.pdf.view());
  if (!pdf) return fail(not_confirmed());
  const Secret pdf_bytes(std::move(*pdf));
  // Copies and PDF bounds are checked again in the child, on the decoded bytes.
  if (auto checked = validate_print_request(pdf_bytes.view(), print.copies); !checked) return fail(checked.error());
  if (auto printed = print_pdf(print.printer, pdf_bytes.view(), print.copies); !printed) return fail(printed.error());
  return DeviceReply{{}, true};
}

}  // namespace

// Rejects an empty name, one over 512 bytes, one starting with '-', invalid UTF-8, and any C0
// control, DEL or C1 control: "A\tB" fails on the tab.
bool valid_printer_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes || name.front() == '-' || !json::valid_utf8(name)) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) return false;
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F) return false;
  }
  return true;
}

// Copies must lie in kMinCopies..kMaxCopies and the PDF hold 5 to 6'291'456 bytes starting with
// "%PDF-"; a bare "%PDF-" passes.
Result<void, SignInError> validate_print_request(std::string_view pdf, std::uint64_t copies) {
  if (copies < kMinCopies || copies > kMaxCopies || pdf.size() < kMinPdf || pdf.size() > kMaxPdf || !pdf.starts_with("%PDF-"))
    return fail(not_confirmed());
  return {};
}

Result<DeviceReply, SignInError> run_printer_job(const DeviceJob& job) {
  auto command = platform::own_child_command(platform::ChildKind::PrinterJob);
  if (!command) return fail(not_confirmed().with_cause(FailureCause::system(command.error())));
  auto ran = platform::run_child_job(*command, platform::child_job_limits(platform::ChildKind::PrinterJob),
                                     json::to_secret_json(job));
  if (!ran) return fail(not_confirmed().with_cause(FailureCause::system(ran.error().os_error)));
  // A child that did not end cleanly fails without a cause.
  if (!ran->clean()) return fail(not_confirmed());
  auto reply = json::from_json_bytes<DeviceReply>(ran->reply.view());
  if (!reply) return fail(SignInError::unsupported_format());
  // Names from the child must meet the same rules as a requested printer name, and success must be
  // true.
  if (!reply->success || reply->printers.size() > kMaxPrinters ||
      !std::all_of(reply->printers.begin(), reply->printers.end(), valid_printer_name))
    return fail(not_confirmed());
  return std::move(reply).value();
}

Result<void, SignInError> printer_job_main() {
  const std::size_t cap = platform::child_request_cap(platform::ChildKind::PrinterJob);
  auto input = platform::read_child_request(cap);
  // Input over the cap is refused even when the reader returned it.
  if (!input || input->size() > cap) return fail(not_confirmed());
  auto job = json::from_json_bytes<DeviceJob>(input->view());
  if (!job) return fail(SignInError::unsupported_format());
  auto reply = carry_out(*job);
  if (!reply) return fail(std::move(reply).error());
  platform::StdoutSink out;
  if (!json::write_json_to(out, *reply)) return fail(not_confirmed());
  return {};
}

}  // namespace brovik::printing
