#pragma once
// The label page as the build assembled it (src/labels/page, `node build.mjs`), embedded in
// the executable: served to the render child's view straight from these bytes, the fonts
// one at a time as the page asks for them.
#include <optional>
#include <string_view>

namespace brovik::labels {

// The address the render child's view starts at and the only one it may show: the page
// under the custom scheme, compared byte for byte.
inline constexpr std::string_view kLabelPageScheme = "retail";
inline constexpr std::string_view kLabelPageAddress = "retail://app/index.html";

std::string_view label_page_index_html();
std::string_view label_page_script();
// The Content-Security-Policy header of every answer of the scheme.
std::string_view label_page_content_security_policy();
// A font of the page's table by its name there (a family, or "Roboto-Bold.ttf"), as base64
// TrueType; none for any other name.
std::optional<std::string_view> label_page_font(std::string_view name);

}  // namespace brovik::labels
