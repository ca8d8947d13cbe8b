#pragma once
// Standard base64 (RFC 4648: "+" and "/", "=" padding, no line breaks), the form in which
// PDFs travel between the workstation's processes and the label page.
#include <optional>
#include <string>
#include <string_view>

namespace brovik {

std::string base64_encode(std::string_view bytes);

// Only the canonical form decodes: length a multiple of four, padding present where due and
// nowhere else, and the unused bits of the last character zero. So one text stands for one
// content, and a reply cut short or padded by hand is refused.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace brovik
