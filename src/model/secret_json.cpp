#include "model/secret_json.hpp"

#include <algorithm>

namespace brovik::json {

bool WipingSink::put(std::string_view piece) {
  const std::size_t needed = text.size() + piece.size();
  if (needed > text.capacity()) {
    // Grow by hand, so that the allocation left behind is wiped before it is freed.
    std::string grown;
    grown.reserve(std::max(needed, 2 * text.capacity()));
    grown.append(text);
    Secret::wipe(text);
    text.swap(grown);
  }
  text.append(piece);
  return true;
}

}  // namespace brovik::json
