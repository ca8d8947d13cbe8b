#pragma once
// The system's printers, through CUPS (the server that CUPS_SERVER or the client's
// configuration names). Failures carry CUPS's own status code, for tests and a debugger, or
// ELIBACC when the printers' module of the program (desktop_modules.hpp) could not be loaded.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace brovik::platform {

// The names of the printers and classes the server offers, in its order. A user's saved
// instances ("name/instance") are not printers of their own and are left out.
Result<std::vector<std::string>, int> installed_printers();

// One PDF job of `copies` copies on the printer named exactly `printer`, the PDF streamed from
// memory. Success means the server has taken the whole document into its queue.
Result<void, int> print_pdf_job(std::string_view printer, std::string_view pdf, std::uint16_t copies,
                                std::string_view title);

}  // namespace brovik::platform
