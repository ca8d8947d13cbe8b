#pragma once
// Shows a label PDF in the desktop's PDF viewer through a temporary file of its own.
#include <string_view>

#include "base/result.hpp"
#include "base/sign_in_error.hpp"
#include "platform/temp_file.hpp"

namespace brovik::printing {

// The temporary file ("brovik-retail-label-XXXXXX.pdf") the viewer was started on; the caller
// keeps it while the viewer may read it (the label dialog: until it opens the next one), and
// it is deleted when released. The printer message for a PDF out of bounds or a file that
// could not be written; "Не удалось открыть PDF в системной программе." when no viewer could
// be started (the file is deleted then).
Result<platform::TempFile, SignInError> open_pdf_in_viewer(std::string_view pdf);

}  // namespace brovik::printing
