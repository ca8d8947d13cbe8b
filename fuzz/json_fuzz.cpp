// Arbitrary bytes into the byte reader, as any JSON value and as a catalogue product.
// Whatever reads must write back to text that reads again to the same value. The byte reader
// must accept exactly the inputs that are UTF-8 and that the text reader accepts: the store
// decodes its kept text with the byte reader and counts on it to refuse every other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/json/json.hpp"
#include "model/product.hpp"

namespace {

template <class T>
void round_trip(std::string_view input) {
  const auto first = brovik::json::from_json_bytes<T>(input);
  if (!first) return;
  const auto text = brovik::json::to_json(*first);
  if (!text) std::abort();
  const auto second = brovik::json::from_json_text<T>(*text);
  if (!second) std::abort();
  if constexpr (!std::is_same_v<T, brovik::json::JsonValue>) {
    if (!(*second == *first)) std::abort();
  } else {
    // Floating-point values keep their bits only through the shortest form; compare the text.
    if (brovik::json::to_json(*second).value() != *text) std::abort();
  }
}

template <class T>
void readers_agree(std::string_view input) {
  const bool bytes = brovik::json::from_json_bytes<T>(input).has_value();
  const bool text = brovik::json::valid_utf8(input) && brovik::json::from_json_text<T>(input).has_value();
  if (bytes != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  round_trip<brovik::json::JsonValue>(input);
  round_trip<brovik::Product>(input);
  readers_agree<brovik::json::JsonValue>(input);
  readers_agree<brovik::Product>(input);
  return 0;
}
