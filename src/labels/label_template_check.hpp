#pragma once
// The fixed limits every label template passes before it is listed or rendered: its size,
// its elements and their drawing parameters, and its written length.
#include "base/result.hpp"
#include "base/sign_in_error.hpp"
#include "labels/label_template.hpp"

namespace brovik::labels {

// Success, or "Шаблон этикетки не поддерживается или содержит некорректные размеры." (a params
// text that is not JSON, or a template that cannot be written: the format text).
Result<void, SignInError> validate_label_template(const LabelTemplate& label);

}  // namespace brovik::labels
