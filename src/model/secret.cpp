#include "model/secret.hpp"

#include <string.h>

namespace brovik {

void Secret::wipe(std::string& s) {
  // capacity() excludes the terminator's byte; clear that too.
  explicit_bzero(s.data(), s.capacity() + 1);
  s.clear();
}

}  // namespace brovik
