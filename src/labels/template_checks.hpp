#pragma once
// What the workstation checks of a label template before it is listed or rendered, the
// category match, and the built-in template. The page that draws the template checks it
// again against the product's data; these checks need no product.
#include <string_view>

#include "base/result.hpp"
#include "base/sign_in_error.hpp"
#include "labels/label_template.hpp"
#include "model/product.hpp"

namespace brovik::labels {

// Success, or the template message ("Данные имеют неподдерживаемый формат." for a params
// text that is not JSON or a template that cannot be written).
Result<void, SignInError> validate_label_template(const LabelTemplate& label);

// Whether `text` holds only placeholders of the page's one grammar: every "${", one or more
// characters other than "}", "}" holds "todayDate()", "todayDateTime()" or a dotted path of
// names ([A-Za-z_][A-Za-z0-9_]*). The page substitutes exactly these, so a template that
// passes is never printed with a placeholder left raw.
bool placeholders_follow_grammar(std::string_view text);

// An empty category list suits every product; otherwise some entry must name the product's
// category, an entry naming none suiting a product without one.
bool template_matches_category(const LabelTemplate& label, const Product& product);

// The workstation's own template, new on each call: name, article, price and a Code 128 of
// the first barcode on a 58 × 40 mm label.
LabelTemplate default_label_template();

}  // namespace brovik::labels
