#pragma once
// "Any JSON value": held as read, objects as maps sorted by the bytes of their keys.
#include <cstddef>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "model/json/reader.hpp"

namespace brovik::json {

struct JsonValue {
  using Array = std::vector<JsonValue>;
  using Object = std::map<std::string, JsonValue, std::less<>>;
  std::variant<std::nullptr_t, bool, JsonNumber, std::string, Array, Object> v{nullptr};

  JsonValue() = default;
  JsonValue(std::nullptr_t) {}
  JsonValue(bool b) : v(b) {}
  JsonValue(JsonNumber n) : v(n) {}
  JsonValue(std::string s) : v(std::move(s)) {}
  JsonValue(const char* s) : v(std::string(s)) {}
  JsonValue(Array a) : v(std::move(a)) {}
  JsonValue(Object o) : v(std::move(o)) {}

  bool is_null() const { return v.index() == 0; }
  const Array* array() const { return std::get_if<Array>(&v); }
  const Object* object() const { return std::get_if<Object>(&v); }
  const std::string* string() const { return std::get_if<std::string>(&v); }
  const JsonNumber* number() const { return std::get_if<JsonNumber>(&v); }
  const bool* boolean() const { return std::get_if<bool>(&v); }

  friend bool operator==(const JsonValue&, const JsonValue&) = default;
};

}  // namespace brovik::json
