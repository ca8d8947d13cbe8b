#include "labels/page_files.hpp"

// The files go into read-only data as they are, by the assembler: a 7 MB script as a C++
// array literal would cost minutes of compile time.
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

extern "C" const char brovik_label_page_index[], brovik_label_page_index_end[];
extern "C" const char brovik_label_page_script[], brovik_label_page_script_end[];
extern "C" const char brovik_label_page_csp[], brovik_label_page_csp_end[];

namespace brovik::labels {
namespace {

std::string_view embedded(const char* begin, const char* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

std::string_view label_page_index_html() { return embedded(brovik_label_page_index, brovik_label_page_index_end); }
std::string_view label_page_script() { return embedded(brovik_label_page_script, brovik_label_page_script_end); }
std::string_view label_page_content_security_policy() {
  return embedded(brovik_label_page_csp, brovik_label_page_csp_end);
}

}  // namespace brovik::labels
