#pragma once
// Writes values straight into a sink, piece by piece. The first failed piece stops the
// writing; the pieces before it stay written.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "model/json/numbers.hpp"
#include "model/json/reader.hpp"

namespace brovik::json {

template <class Sink>
class JsonWriter {
 public:
  explicit JsonWriter(Sink& sink) : sink_(sink) {}

  bool ok() const { return ok_; }
  Sink& sink() { return sink_; }

  void raw(std::string_view piece) {
    if (ok_) ok_ = sink_.put(piece);
  }
  void null() { raw("null"); }
  void boolean(bool v) { raw(v ? "true" : "false"); }
  void u64(std::uint64_t v) {
    char buf[kNumberRoom];
    raw({buf, format_u64(v, buf)});
  }
  void i64(std::int64_t v) {
    char buf[kNumberRoom];
    raw({buf, format_i64(v, buf)});
  }
  void f64(double v) {
    if (!std::isfinite(v)) return null();
    char buf[kNumberRoom];
    raw({buf, format_double(v, buf)});
  }
  // json_write_escaped_str: runs without escapes go out as they are; every byte below 0x20,
  // the quotation mark and the backslash are escaped; everything else, 0x7F and UTF-8
  // sequences included, is copied.
  void string(std::string_view s) {
    raw("\"");
    for (std::size_t run = 0;;) {
      const std::size_t stop = run + unescaped_length(s.substr(run));
      if (stop > run) raw(s.substr(run, stop - run));
      if (stop == s.size()) break;
      raw(escape_of(static_cast<unsigned char>(s[stop])));
      run = stop + 1;
    }
    raw("\"");
  }

 private:
  static std::string_view escape_of(unsigned char c) {
    switch (c) {
      case '"': return "\\\"";
      case '\\': return "\\\\";
      case 0x08: return "\\b";
      case 0x09: return "\\t";
      case 0x0A: return "\\n";
      case 0x0C: return "\\f";
      case 0x0D: return "\\r";
      default: break;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    static constexpr auto table = [] {
      struct T { char e[32][6]; } t{};
      for (int b = 0; b < 32; ++b) {
        t.e[b][0] = '\\'; t.e[b][1] = 'u'; t.e[b][2] = '0'; t.e[b][3] = '0';
        t.e[b][4] = kHex[b >> 4]; t.e[b][5] = kHex[b & 15];
      }
      return t;
    }();
    return {table.e[c], 6};
  }

  Sink& sink_;
  bool ok_ = true;
};

}  // namespace brovik::json
