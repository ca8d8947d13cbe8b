/*
 * Checks a label PDF, writes it to a temporary file and starts the desktop opener on that file,
 * then judges from the opener's state and how long it has run whether the viewer took the file.
 * Callers call viewer_outcome again, for instance each frame, until it stops returning none.
 */
#include "printing/pdf_viewer.hpp"

#include "printing/printer_job.hpp"
#include "printing/texts.hpp"

namespace brovik::printing {

Result<PdfInViewer, SignInError> open_pdf_in_viewer(std::string_view pdf) {
  // The same bounds as for printing one copy apply, so a PDF the printer would refuse is not shown
  // either.
  if (auto checked = validate_print_request(pdf, 1); !checked) return fail(std::move(checked).error());
  auto file = platform::TempFile::write_new("brovik-retail-label-", ".pdf", pdf);
  if (!file) {
    return fail(SignInError::message(text::printer_not_confirmed).with_cause(FailureCause::system(file.error())));
  }
  auto opener = platform::open_in_desktop_viewer(file->path());
  if (!opener) {
    return fail(SignInError::message(text::pdf_viewer_not_started).with_cause(FailureCause::system(opener.error())));
  }
  return PdfInViewer{std::move(file).value(), std::move(opener).value()};
}

std::optional<Result<void, SignInError>> viewer_outcome(PdfInViewer& opened,
                                                        std::chrono::steady_clock::duration running_for) {
  switch (opened.opener.state()) {
    case platform::OpenerState::Succeeded: return Result<void, SignInError>{};
    case platform::OpenerState::Failed:
      return Result<void, SignInError>{fail(SignInError::message(text::pdf_viewer_not_started))};
    case platform::OpenerState::Running: break;
  }
  // An opener still running at or after kViewerSettle counts as success, e.g. one still running
  // after 4 s of a 3 s settle time.
  if (running_for >= kViewerSettle) return Result<void, SignInError>{};
  return std::nullopt;
}

}  // namespace brovik::printing
