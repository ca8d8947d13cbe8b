/*
 * Builds the icon and logo files into the executable's read-only data at assembly time, and hands
 * each back as a span running from its first byte to the end symbol placed just after its last.
 */
#include "app/look/assets.hpp"

// Put into read-only data by the assembler, byte for byte as committed.
#define BROVIK_EMBED(symbol, file)                                  \
  asm(".pushsection .rodata." #symbol ",\"a\",@progbits\n"           \
      ".global " #symbol "\n"                                       \
      ".global " #symbol "_end\n"                                   \
      ".balign 16\n" #symbol ":\n"                                  \
      ".incbin \"" BROVIK_APP_ASSETS_DIR "/" file "\"\n" #symbol "_end:\n" \
      ".popsection\n")

BROVIK_EMBED(brovik_app_icon_png, "icon.png");
BROVIK_EMBED(brovik_app_logo_rgba, "logo.rgba");

// Declared with C linkage so that these names match the unmangled labels the assembler defined.
extern "C" const std::uint8_t brovik_app_icon_png[], brovik_app_icon_png_end[];
extern "C" const std::uint8_t brovik_app_logo_rgba[], brovik_app_logo_rgba_end[];

namespace brovik::app {

std::span<const std::uint8_t> icon_png() { return {brovik_app_icon_png, brovik_app_icon_png_end}; }
std::span<const std::uint8_t> logo_rgba() { return {brovik_app_logo_rgba, brovik_app_logo_rgba_end}; }

}  // namespace brovik::app
