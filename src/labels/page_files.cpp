#include "labels/page_files.hpp"

#include <algorithm>

// The files go into read-only data as they are, by the assembler: 7 MB of script and fonts as
// C++ array literals would cost minutes of compile time.
#define BROVIK_EMBED(symbol, file)                                  \
  asm(".pushsection .rodata." #symbol ",\"a\",@progbits\n"           \
      ".global " #symbol "\n"                                       \
      ".global " #symbol "_end\n"                                   \
      ".balign 16\n" #symbol ":\n"                                  \
      ".incbin \"" BROVIK_LABEL_PAGE_DIR "/" file "\"\n" #symbol "_end:\n" \
      ".byte 0\n"                                                   \
      ".popsection\n")

BROVIK_EMBED(brovik_label_page_index, "index.html");
BROVIK_EMBED(brovik_label_page_script, "labels.js");
BROVIK_EMBED(brovik_label_page_csp, "content-security-policy.txt");
BROVIK_EMBED(brovik_label_page_fonts, "fonts.txt");

extern "C" const char brovik_label_page_index[], brovik_label_page_index_end[];
extern "C" const char brovik_label_page_script[], brovik_label_page_script_end[];
extern "C" const char brovik_label_page_csp[], brovik_label_page_csp_end[];
extern "C" const char brovik_label_page_fonts[], brovik_label_page_fonts_end[];

namespace brovik::labels {
namespace {

std::string_view embedded(const char* begin, const char* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}

// The build writes the table (bundle/assets.mjs): a line "name<TAB>base64" per name, or
// "name<TAB>@other name" for a name whose file another holds.
std::optional<std::string_view> font_table_entry(std::string_view table, std::string_view name) {
  while (!table.empty()) {
    const std::string_view line = table.substr(0, table.find('\n'));
    table.remove_prefix(std::min(line.size() + 1, table.size()));
    const std::size_t tab = line.find('\t');
    if (tab != std::string_view::npos && line.substr(0, tab) == name) return line.substr(tab + 1);
  }
  return std::nullopt;
}

}  // namespace

std::string_view label_page_index_html() { return embedded(brovik_label_page_index, brovik_label_page_index_end); }
std::string_view label_page_script() { return embedded(brovik_label_page_script, brovik_label_page_script_end); }
std::string_view label_page_content_security_policy() {
  return embedded(brovik_label_page_csp, brovik_label_page_csp_end);
}

std::optional<std::string_view> label_page_font(std::string_view name) {
  const std::string_view table = embedded(brovik_label_page_fonts, brovik_label_page_fonts_end);
  auto text = font_table_entry(table, name);
  // A file that two names share is stored under the first of them only.
  if (text && text->starts_with('@')) text = font_table_entry(table, text->substr(1));
  return text;
}

}  // namespace brovik::labels
