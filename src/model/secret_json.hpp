#pragma once
// The JSON text of a record that holds a password or a token (a sign-in body, a saved
// session, a job request). The common buffer would leave a copy of the text behind each
// time it grows; this one wipes every allocation it gives up and hands the text over as a
// Secret, which wipes the last one.
#include <string>
#include <string_view>

#include "base/secret.hpp"
#include "model/json/record.hpp"

namespace brovik::json {

struct WipingSink {
  std::string& text;
  bool put(std::string_view piece);
  int os_error() const { return 0; }
};

template <class T>
Secret to_secret_json(const T& value) {
  std::string text;
  text.reserve(128);
  WipingSink sink{text};
  JsonWriter<WipingSink> w(sink);
  write_value(w, value);
  return Secret(std::move(text));
}

}  // namespace brovik::json
