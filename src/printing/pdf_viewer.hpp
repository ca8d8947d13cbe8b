#pragma once
// Shows a label PDF in the desktop's PDF viewer through a temporary file of its own.
#include <chrono>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "base/sign_in_error.hpp"
#include "platform/desktop_open.hpp"
#include "platform/temp_file.hpp"

namespace brovik::printing {

// The temporary file ("brovik-retail-label-XXXXXX.pdf") the viewer was started on, and the
// opener started on it. The caller keeps the file while the viewer may read it (the label
// dialog: until it opens the next one); it is deleted when released.
struct PdfInViewer {
  platform::TempFile file;
  platform::DesktopOpening opener;
};

// The printer message for a PDF out of bounds or a file that could not be written;
// "Не удалось открыть PDF в системной программе." when the opener could not be started (the
// file is deleted then).
Result<PdfInViewer, SignInError> open_pdf_in_viewer(std::string_view pdf);

// How long an opener may run before it counts as showing the file. With a desktop session
// xdg-open hands the file over and ends at once; without one it runs the viewer itself and
// ends only when the viewer is closed. A missing viewer ends it within moments (code 3).
inline constexpr std::chrono::seconds kViewerSettle{3};

// Whether the opening worked, `running_for` after it started: none while that cannot be told
// yet; success once the opener ended with code 0, or still runs after kViewerSettle;
// "Не удалось открыть PDF в системной программе." once it ended otherwise. Never waits.
std::optional<Result<void, SignInError>> viewer_outcome(PdfInViewer& opened,
                                                        std::chrono::steady_clock::duration running_for);

}  // namespace brovik::printing
