// Built by the compile_check_record_hooks_* tests, once as it stands and once with each fault switched on:
// a hook declared with a wrong signature, or defined without being declared, must stop the
// compilation with the message that names it.
#include <string>
#include <string_view>

#include "model/json/json.hpp"

namespace brovik {

struct Keeping {
  std::string name;
  json::JsonValue::Object extra;
};

}  // namespace brovik

namespace brovik::json {

template <>
struct RecordSpec<Keeping> {
  static constexpr std::string_view name = "Keeping";
  static constexpr UnknownKeys unknown = UnknownKeys::Hook;
#ifndef UNDECLARED_WRITE_EXTRA
  static constexpr Hooks hooks{.write_extra = true};
#endif
  static constexpr auto fields = std::tuple{required("name", &Keeping::name)};

#ifdef MISTYPED_READ_UNKNOWN
  // The key as a std::string: would never be called with the reader's view of it.
  template <class R>
  static bool read_unknown(R& r, Keeping& record, const std::string& key) {
#else
  template <class R>
  static bool read_unknown(R& r, Keeping& record, std::string_view key) {
#endif
    std::string kept(key);
    JsonValue value;
    if (!read_value(r, value)) return false;
    record.extra.insert_or_assign(std::move(kept), std::move(value));
    return true;
  }

  template <class W>
  static void write_extra(W& w, const Keeping& record) {
    for (const auto& [key, value] : record.extra) {
      w.raw(",");
      w.string(key);
      w.raw(":");
      write_value(w, value);
    }
  }
};

}  // namespace brovik::json

namespace brovik {

bool keeping_round_trip(std::string_view text) {
  const auto read = json::from_json_text<Keeping>(text);
  return read && json::to_json(*read).has_value();
}

}  // namespace brovik
