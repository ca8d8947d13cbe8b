#include "model/customer.hpp"

#include "model/code_points.hpp"
#include "model/texts.hpp"
#include "model/unicode_text.hpp"

namespace brovik {

namespace {
constexpr std::size_t kMaxName = 256;
constexpr std::size_t kMaxPhone = 32;
constexpr std::size_t kMaxEmail = 100;

// An address needs an at sign and no space; where they stand is not judged.
bool plausible_email(std::string_view email) {
  return email.empty() || (email.find('@') != std::string_view::npos && email.find(' ') == std::string_view::npos);
}
}  // namespace

Result<void, std::string> validate_customer(const Customer& c) {
  const bool ok = !trim_white_space(c.name).empty() && c.name.size() <= kMaxName && c.phone.size() <= kMaxPhone &&
                  c.email.size() <= kMaxEmail && !has_control_character(c.name) &&
                  !has_control_character(c.phone) && !has_control_character(c.email) && plausible_email(c.email);
  if (!ok) return fail(std::string(text::invalid_customer));
  return {};
}

}  // namespace brovik

BROVIK_JSON_RECORD_INSTANCES(brovik::Customer);
