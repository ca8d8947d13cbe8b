#pragma once
// Whole-input reading, and writing a record into a buffer or any sink.
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "model/json/error.hpp"
#include "model/json/record.hpp"

namespace brovik::json {

template <class T>
using JsonResult = Result<T, JsonError>;

// Writes `value` into a buffer that starts with room for 128 bytes and returns its UTF-8 text.
template <class T>
JsonResult<std::string> to_json(const T& value) {
  JsonBuffer buffer;
  BufferSink sink{buffer};
  JsonWriter<BufferSink> w(sink);
  write_value(w, value);
  return std::move(buffer).take();
}

template <class T, class Sink>
JsonResult<void> write_json_to(Sink& sink, const T& value) {
  JsonWriter<Sink> w(sink);
  write_value(w, value);
  if (!w.ok()) {
    JsonError e;
    e.message = "write failed";
    e.os_error = sink.os_error();
    return fail(std::move(e));
  }
  return {};
}

// Reads one value of type T from a reader positioned before it.
template <class T, bool CheckUtf8>
bool read_json(BasicReader<CheckUtf8>& reader, T& out) {
  return read_value(reader, out);
}

// Reads the whole input into `out`, made by the caller; after a failure `out` holds what was
// read so far, which the caller drops.
template <class Reader, class T>
JsonResult<void> read_json_input(std::string_view input, T& out) {
  Reader reader(input);
  if (!read_value(reader, out) || !reader.finish()) return fail(reader.error());
  return {};
}

template <class T, class Reader>
JsonResult<T> from_json_input(std::string_view input) {
  T value{};
  if (auto read = read_json_input<Reader>(input, value); !read) return fail(std::move(read).error());
  return value;
}

// Raw bytes from outside: every string is checked for valid UTF-8.
template <class T>
JsonResult<T> from_json_bytes(std::string_view bytes) {
  return from_json_input<T, JsonByteReader>(bytes);
}

// Text already known to be valid UTF-8 (the store's text columns, the label page's messages).
template <class T>
JsonResult<T> from_json_text(std::string_view text) {
  return from_json_input<T, JsonTextReader>(text);
}

}  // namespace brovik::json
