#include "printing/pdf_viewer.hpp"

#include "platform/desktop_open.hpp"
#include "printing/printer_job.hpp"
#include "printing/texts.hpp"

namespace brovik::printing {

Result<platform::TempFile, SignInError> open_pdf_in_viewer(std::string_view pdf) {
  if (auto checked = validate_print_request(pdf, 1); !checked) return fail(std::move(checked).error());
  auto file = platform::TempFile::write_new("brovik-retail-label-", ".pdf", pdf);
  if (!file) {
    return fail(SignInError::message(text::printer_not_confirmed).with_cause(FailureCause::system(file.error())));
  }
  if (auto opened = platform::open_in_desktop_viewer(file->path()); !opened) {
    return fail(SignInError::message(text::pdf_viewer_not_started).with_cause(FailureCause::system(opened.error())));
  }
  return std::move(file).value();
}

}  // namespace brovik::printing
