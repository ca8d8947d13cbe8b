#include <cups/cups.h>

#include <cstring>
#include <span>
#include <string>

#include "platform/desktop_modules.hpp"
#include "platform/printers.hpp"

namespace brovik::platform {
namespace {

// The destinations of one cupsGetDests2 call, freed with them.
class Destinations {
 public:
  Destinations() : count_(cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_)) {}
  Destinations(const Destinations&) = delete;
  Destinations& operator=(const Destinations&) = delete;
  ~Destinations() { cupsFreeDests(count_, dests_); }

  // An empty list is also what an unreachable server gives: then CUPS's status says so. A
  // server without printers answers "not found".
  bool failed() const {
    const ipp_status_t status = cupsLastError();
    return count_ == 0 && status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND;
  }
  std::span<const cups_dest_t> all() const { return {dests_, static_cast<std::size_t>(count_)}; }

 private:
  cups_dest_t* dests_ = nullptr;
  int count_ = 0;
};

class Options {
 public:
  Options() = default;
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
  ~Options() { cupsFreeOptions(count_, options_); }
  void add(const char* name, const std::string& value) { count_ = cupsAddOption(name, value.c_str(), count_, &options_); }
  int count() const { return count_; }
  cups_option_t* get() const { return options_; }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

int last_error() { return static_cast<int>(cupsLastError()); }

}  // namespace

Result<std::vector<std::string>, int> modules::installed_printers_cups() {
  Destinations dests;
  if (dests.failed()) return fail(last_error());
  std::vector<std::string> names;
  for (const cups_dest_t& d : dests.all())
    if (d.instance == nullptr) names.emplace_back(d.name);
  return names;
}

Result<void, int> modules::print_pdf_job_cups(std::string_view printer, std::string_view pdf, std::uint16_t copies,
                                              std::string_view title) {
  const std::string name(printer);
  const std::string job_title(title);
  Options options;
  options.add("copies", std::to_string(copies));
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.c_str(), job_title.c_str(), options.count(), options.get());
  if (job == 0) return fail(last_error());
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.c_str(), job, job_title.c_str(), CUPS_FORMAT_PDF, 1) !=
      HTTP_STATUS_CONTINUE) {
    const int error = last_error();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), job, 0);
    return fail(error);
  }
  const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
  // The document is finished either way, so that the server is not left waiting for it; a
  // job whose data did not all arrive is cancelled rather than printed short.
  const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.c_str());
  if (!written || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
    const int error = written ? static_cast<int>(finished) : last_error();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), job, 0);
    return fail(error);
  }
  return {};
}

}  // namespace brovik::platform

// The printers module's one export.
extern "C" __attribute__((visibility("default"))) const brovik::platform::modules::Printers* brovik_printers_module() {
  using namespace brovik::platform::modules;
  static const Printers table{kAbi, installed_printers_cups, print_pdf_job_cups};
  return &table;
}
