#pragma once
// One reader and one writer for every record: a record states its fields once in a
// RecordSpec, and the templates below walk that list for every sink and both readers.
//
//   template <> struct RecordSpec<Attribute> {
//     static constexpr std::string_view name = "Attribute";
//     static constexpr UnknownKeys unknown = UnknownKeys::Skip;
//     static constexpr auto fields = std::tuple{required("name", &Attribute::name), ...};
//   };
//
// An irregular record declares the hooks it defines beside the list (UnknownKeys::Hook, and
// `hooks` below); a declared hook whose signature is not the expected one, or a hook that is
// defined but not declared, stops the compilation with a message that names it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/secret.hpp"
#include "model/json/reader.hpp"
#include "model/json/sink.hpp"
#include "model/json/value.hpp"
#include "model/json/writer.hpp"

namespace brovik::json {

// What a record does with a key that none of its fields names.
enum class UnknownKeys {
  Skip,    // checked for being well-formed and dropped
  Reject,  // the record is refused
  Hook,    // handed to the spec's read_unknown, which reads the value and keeps, renames or drops it:
           //   template <class R> static bool read_unknown(R& r, T& record, std::string_view key);
};

// The other hooks a spec may define, each declared here:
//   finish:      template <class R> static bool finish(R& r, T& record);
//                after every member (or element) has been read; may refuse the record.
//   write_extra: template <class W> static void write_extra(W& w, const T& record);
//                after the fields, inside the object; each member it writes starts with ",".
struct Hooks {
  bool finish = false;
  bool write_extra = false;
};

// Required: a missing key fails. Optional: a missing key reads as absent, but the array form
// still needs its element. Defaulted: a missing key, or a missing trailing element of the
// array form, keeps the value the record's type gives the member.
enum class Presence { Required, Optional, Defaulted };

template <class T, class M>
struct Field {
  std::string_view key;
  M T::*member;
  Presence presence;
};

template <class T>
struct is_std_optional : std::false_type {};
template <class T>
struct is_std_optional<std::optional<T>> : std::true_type {};

template <class T, class M>
constexpr Field<T, M> required(std::string_view key, M T::*member) {
  return {key, member, Presence::Required};
}
template <class T, class M>
constexpr Field<T, M> optional(std::string_view key, M T::*member) {
  static_assert(is_std_optional<M>::value, "an optional field is a std::optional");
  return {key, member, Presence::Optional};
}
template <class T, class M>
constexpr Field<T, M> defaulted(std::string_view key, M T::*member) {
  return {key, member, Presence::Defaulted};
}

template <class T>
struct RecordSpec;  // specialised by each record
template <class E>
struct EnumSpec;  // specialised by each enumeration: name, and names as {value, "Name"} pairs
template <class V>
struct TaggedSpec;  // specialised by each tagged record (a std::variant of records)

template <class T>
concept Record = requires { RecordSpec<T>::fields; };
template <class E>
concept Enumeration = std::is_enum_v<E> && requires { EnumSpec<E>::names; };
template <class V>
concept Tagged = requires { TaggedSpec<V>::tag; };

// The hooks a spec declares; none unless it says otherwise.
template <class T>
constexpr Hooks declared_hooks() {
  if constexpr (requires { RecordSpec<T>::hooks; })
    return RecordSpec<T>::hooks;
  else
    return Hooks{};
}

// A hook has its exact signature when it converts to this function pointer.
template <class T, class R>
concept ReadUnknownHook = requires {
  static_cast<bool (*)(R&, T&, std::string_view)>(&RecordSpec<T>::template read_unknown<R>);
};
template <class T, class R>
concept FinishHook = requires { static_cast<bool (*)(R&, T&)>(&RecordSpec<T>::template finish<R>); };
template <class T, class W>
concept WriteExtraHook = requires {
  static_cast<void (*)(W&, const T&)>(&RecordSpec<T>::template write_extra<W>);
};

// A member of that name exists, whatever its signature.
template <class T, class R>
concept DefinesReadUnknown =
    requires { &RecordSpec<T>::template read_unknown<R>; } || requires { &RecordSpec<T>::read_unknown; };
template <class T, class R>
concept DefinesFinish = requires { &RecordSpec<T>::template finish<R>; } || requires { &RecordSpec<T>::finish; };
template <class T, class W>
concept DefinesWriteExtra =
    requires { &RecordSpec<T>::template write_extra<W>; } || requires { &RecordSpec<T>::write_extra; };

template <class T>
concept ObjectOnly = requires { requires RecordSpec<T>::object_only; };

// Stops the compilation at a hook that is declared and wrong, or defined and not declared.
template <class T, class R>
constexpr bool check_read_hooks() {
  constexpr bool hook_unknown = RecordSpec<T>::unknown == UnknownKeys::Hook;
  static_assert(!hook_unknown || ReadUnknownHook<T, R>,
                "RecordSpec with UnknownKeys::Hook needs exactly "
                "`template <class R> static bool read_unknown(R&, T&, std::string_view)`");
  static_assert(hook_unknown || !DefinesReadUnknown<T, R>,
                "RecordSpec defines read_unknown but its `unknown` is not UnknownKeys::Hook");
  static_assert(!declared_hooks<T>().finish || FinishHook<T, R>,
                "RecordSpec with hooks.finish needs exactly `template <class R> static bool finish(R&, T&)`");
  static_assert(declared_hooks<T>().finish || !DefinesFinish<T, R>,
                "RecordSpec defines finish but does not declare it in `hooks`");
  return true;
}

template <class T, class W>
constexpr bool check_write_hooks() {
  static_assert(!declared_hooks<T>().write_extra || WriteExtraHook<T, W>,
                "RecordSpec with hooks.write_extra needs exactly "
                "`template <class W> static void write_extra(W&, const T&)`");
  static_assert(declared_hooks<T>().write_extra || !DefinesWriteExtra<T, W>,
                "RecordSpec defines write_extra but does not declare it in `hooks`");
  return true;
}

template <class T, class = void>
struct Kind;

// The reader and the writer of a record and of a tagged record (defined with their Kind).
template <class R, Record T>
bool read_record(R& r, T& out);
template <class W, Record T>
void write_record(W& w, const T& v);
template <class R, Tagged V>
bool read_record(R& r, V& out);
template <class W, Tagged V>
void write_record(W& w, const V& v);

template <class R, class T>
bool read_value(R& r, T& out) {
  return Kind<T>::read(r, out);
}
template <class W, class T>
void write_value(W& w, const T& v) {
  Kind<T>::write(w, v);
}

// Reads "{", then each member's key and ":" and hands the key to `member`, which reads the
// value; then "," or "}". The key may point into the reader's scratch text: `member` copies
// it before it reads a value if it needs it afterwards.
//
// `known`, when given, is tried first at each key: it may recognise the key and its ":" as
// they stand in the input and read the member itself (Taken::Member), fail doing so
// (Taken::Failed) or leave the input as it was (Taken::Nothing).
enum class Taken { Nothing, Member, Failed };

inline constexpr auto kNoKnownKeys = [](auto&) { return Taken::Nothing; };

template <class R, class F, class Known = std::remove_cv_t<decltype(kNoKnownKeys)>>
bool read_members(R& r, F&& member, const Known& known = kNoKnownKeys) {
  if (!r.enter()) return false;
  r.advance();  // the caller has seen "{"
  if (r.peek() == '}') {
    r.advance();
    r.leave();
    return true;
  }
  for (;;) {
    std::string_view key;
    if (r.peek() != '"') return r.at_end() ? r.fail("EOF while parsing an object") : r.fail("key must be a string");
    const Taken taken = known(r);
    if (taken == Taken::Failed) return false;
    if (taken == Taken::Nothing && (!r.read_string(key) || !r.expect(':') || !member(key))) return false;
    const char c = r.peek();
    if (c == ',') {
      r.advance();
      continue;
    }
    if (c == '}') {
      r.advance();
      r.leave();
      return true;
    }
    if (r.at_end()) return r.fail("EOF while parsing an object");
    return r.fail("expected ',' or '}'");
  }
}

// Reads "[", the elements, each by `element` standing at its first byte, with "," between
// them, and "]"; with the errors every list reports.
template <class R, class F>
bool read_list(R& r, F&& element) {
  if (r.peek() != '[') {
    if (r.at_end()) return r.fail("unexpected end of input");
    return r.fail_type("a sequence");
  }
  if (!r.enter()) return false;
  r.advance();
  if (r.peek() == ']') {
    r.advance();
    r.leave();
    return true;
  }
  for (;;) {
    if (!element()) return false;
    const char c = r.peek();
    if (c == ',') {
      r.advance();
      continue;
    }
    if (c == ']') {
      r.advance();
      r.leave();
      return true;
    }
    if (r.at_end()) return r.fail("EOF while parsing a list");
    return r.fail("expected ',' or ']'");
  }
}

// Writes the elements of `items` (anything a range-for walks) as a list.
template <class W, class Items>
void write_list(W& w, const Items& items) {
  w.raw("[");
  bool first = true;
  for (auto&& item : items) {
    if (!first) w.raw(",");
    first = false;
    write_value(w, item);
  }
  w.raw("]");
}

// ---- scalar kinds ----

template <class T>
struct IntegerKind {
  template <class R>
  static bool read(R& r, T& out) {
    JsonNumber n;
    if (!r.read_number(n)) return false;
    if (n.cls == JsonNumber::Class::Float) return r.fail_type(expectation());
    if (n.cls == JsonNumber::Class::Unsigned) {
      if (n.u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        return r.fail("invalid value: integer out of range");
      out = static_cast<T>(n.u);
      return true;
    }
    if constexpr (std::is_unsigned_v<T>) {
      return r.fail("invalid value: integer out of range");
    } else {
      out = static_cast<T>(n.i);
      return true;
    }
  }
  template <class W>
  static void write(W& w, T v) {
    if constexpr (std::is_unsigned_v<T>)
      w.u64(v);
    else
      w.i64(v);
  }
  static std::string_view expectation() {
    if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
    if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
    if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    return "i64";
  }
};
template <>
struct Kind<std::uint16_t> : IntegerKind<std::uint16_t> {};
template <>
struct Kind<std::uint32_t> : IntegerKind<std::uint32_t> {};
template <>
struct Kind<std::uint64_t> : IntegerKind<std::uint64_t> {};
template <>
struct Kind<std::int64_t> : IntegerKind<std::int64_t> {};

template <>
struct Kind<double> {
  template <class R>
  static bool read(R& r, double& out) {
    JsonNumber n;
    if (!r.read_number(n)) return false;
    switch (n.cls) {
      case JsonNumber::Class::Unsigned: out = static_cast<double>(n.u); break;
      case JsonNumber::Class::Negative: out = static_cast<double>(n.i); break;
      case JsonNumber::Class::Float: out = n.f; break;
    }
    return true;
  }
  template <class W>
  static void write(W& w, double v) {
    w.f64(v);
  }
};

template <>
struct Kind<JsonNumber> {
  template <class R>
  static bool read(R& r, JsonNumber& out) {
    return r.read_number(out);
  }
  template <class W>
  static void write(W& w, const JsonNumber& n) {
    switch (n.cls) {
      case JsonNumber::Class::Unsigned: return w.u64(n.u);
      case JsonNumber::Class::Negative: return w.i64(n.i);
      case JsonNumber::Class::Float: return w.f64(n.f);
    }
  }
};

template <>
struct Kind<bool> {
  template <class R>
  static bool read(R& r, bool& out) {
    return r.read_bool(out);
  }
  template <class W>
  static void write(W& w, bool v) {
    w.boolean(v);
  }
};

template <>
struct Kind<std::string> {
  template <class R>
  static bool read(R& r, std::string& out) {
    std::string_view s;
    if (!r.read_string(s)) return false;
    // A fresh text of the exact size: cheaper than assigning over the (empty) one in place.
    out = std::string(s);
    return true;
  }
  template <class W>
  static void write(W& w, const std::string& v) {
    w.string(v);
  }
};

// A view of a text is only written (a record reads into texts of its own).
template <>
struct Kind<std::string_view> {
  template <class W>
  static void write(W& w, std::string_view v) {
    w.string(v);
  }
};

// A secret is written and read as a text.
template <>
struct Kind<Secret> {
  template <class R>
  static bool read(R& r, Secret& out) {
    std::string_view s;
    if (!r.read_string(s)) return false;
    out = Secret(s);
    return true;
  }
  template <class W>
  static void write(W& w, const Secret& v) {
    w.string(v.view());
  }
};

template <class T>
struct Kind<std::optional<T>> {
  template <class R>
  static bool read(R& r, std::optional<T>& out) {
    if (r.peek() == 'n') {
      out.reset();
      return r.read_null();
    }
    out = T{};  // not emplace(): clang 14 cannot see JsonValue as default-constructible there
    return read_value(r, *out);
  }
  template <class W>
  static void write(W& w, const std::optional<T>& v) {
    if (v)
      write_value(w, *v);
    else
      w.null();
  }
};

template <class T>
struct Kind<std::vector<T>> {
  // Lists of small elements are staged (see read); a value of any shape nests without bound
  // and keeps to the heap.
  static constexpr std::size_t kStaged = sizeof(T) <= 64 && !std::is_same_v<T, JsonValue> ? 8 : 0;

  template <class R>
  static bool read(R& r, std::vector<T>& out) {
    out.clear();
    if constexpr (kStaged > 0) {
      // The first elements are read into a small array and then moved into a vector of exactly
      // their count: one allocation, and no spare room kept by every record that holds a list.
      std::array<T, kStaged> staged{};
      std::size_t n = 0;
      const bool ok = read_list(r, [&] {
        if (n < kStaged) return read_value(r, staged[n++]);
        if (n++ == kStaged) {
          out.reserve(2 * kStaged);
          std::move(staged.begin(), staged.end(), std::back_inserter(out));
        }
        return read_value(r, out.emplace_back());
      });
      if (!ok) return false;
      if (n <= kStaged) {
        out.reserve(n);
        std::move(staged.begin(), staged.begin() + static_cast<std::ptrdiff_t>(n), std::back_inserter(out));
      }
      return true;
    } else {
      return read_list(r, [&] { return read_value(r, out.emplace_back()); });
    }
  }
  template <class W>
  static void write(W& w, const std::vector<T>& v) {
    write_list(w, v);
  }
};

// ---- any JSON value ----

// Read and written by functions of their own, not inline, and compiled once for the two
// readers and the buffer in model/json/value.cpp (declared below).
template <class R>
bool read_any(R& r, JsonValue& out);
template <class W>
void write_any(W& w, const JsonValue& v);

template <>
struct Kind<JsonValue> {
  template <class R>
  static bool read(R& r, JsonValue& out) {
    return read_any(r, out);
  }
  template <class W>
  static void write(W& w, const JsonValue& v) {
    write_any(w, v);
  }
};

template <class R>
bool read_any(R& r, JsonValue& out) {
  std::string_view s;
  switch (r.peek()) {
    case 'n':
      out = nullptr;
      return r.read_null();
    case 't':
    case 'f': {
      bool b = false;
      if (!r.read_bool(b)) return false;
      out = b;
      return true;
    }
    case '"':
      if (!r.read_string(s)) return false;
      out = std::string(s);
      return true;
    case '[': {
      JsonValue::Array a;
      if (!read_value(r, a)) return false;
      out = std::move(a);
      return true;
    }
    case '{': {
      JsonValue::Object o;
      const bool ok = read_members(r, [&](std::string_view k) {
        std::string key(k);
        JsonValue item;
        if (!read_any(r, item)) return false;
        o.insert_or_assign(std::move(key), std::move(item));  // a repeated key keeps the later value
        return true;
      });
      if (!ok) return false;
      out = std::move(o);
      return true;
    }
    default: {
      JsonNumber n;
      if (!r.read_number(n)) return false;
      out = n;
      return true;
    }
  }
}

template <class W>
void write_any(W& w, const JsonValue& v) {
  std::visit(
      [&](const auto& x) {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::nullptr_t>) {
          w.null();
        } else if constexpr (std::is_same_v<X, JsonValue::Object>) {
          w.raw("{");
          bool first = true;
          for (const auto& [key, item] : x) {  // the map keeps keys in byte order
            if (!first) w.raw(",");
            first = false;
            w.string(key);
            w.raw(":");
            write_any(w, item);
          }
          w.raw("}");
        } else {
          write_value(w, x);
        }
      },
      v.v);
}

extern template bool read_any(JsonByteReader&, JsonValue&);
extern template bool read_any(JsonTextReader&, JsonValue&);
extern template void write_any(JsonWriter<BufferSink>&, const JsonValue&);

// ---- enumerations without data ----

template <Enumeration E>
struct Kind<E> {
  static std::string expected_names() {
    std::string s;
    for (const auto& [value, name] : EnumSpec<E>::names) {
      if (!s.empty()) s += ", ";
      s += '`';
      s += name;
      s += '`';
    }
    return s;
  }
  template <class R>
  static bool match(R& r, std::string_view name, E& out) {
    for (const auto& [value, n] : EnumSpec<E>::names)
      if (n == name) {
        out = value;
        return true;
      }
    return r.fail("unknown variant `" + std::string(name) + "`, expected one of " + expected_names());
  }
  template <class R>
  static bool read(R& r, E& out) {
    std::string_view s;
    const char c = r.peek();
    if (c == '"') return r.read_string(s) && match(r, s, out);
    if (c == '{') {
      if (!r.enter()) return false;
      r.advance();
      if (r.peek() != '"') return r.fail("expected value");
      if (!r.read_string(s) || !match(r, s, out) || !r.expect(':')) return false;
      if (r.peek() != 'n') return r.fail_type("unit variant");
      if (!r.read_null() || !r.expect('}')) return false;
      r.leave();
      return true;
    }
    if (r.at_end()) return r.fail("unexpected end of input");
    return r.fail_type(std::string("enum ") + std::string(EnumSpec<E>::name));
  }
  template <class W>
  static void write(W& w, E v) {
    for (const auto& [value, name] : EnumSpec<E>::names)
      if (value == v) return w.string(name);
    w.null();  // not a value of the enumeration: no record holds one
  }
};

template <Enumeration E>
constexpr std::string_view enum_name(E v) {
  for (const auto& [value, name] : EnumSpec<E>::names)
    if (value == v) return name;
  return {};
}

// ---- records ----

template <Record T>
struct Kind<T> {
  static constexpr auto& fields = RecordSpec<T>::fields;
  static constexpr std::size_t kCount = std::tuple_size_v<std::remove_cvref_t<decltype(RecordSpec<T>::fields)>>;
  static_assert(kCount <= 64, "a record has at most 64 fields");
  static constexpr std::size_t kNoField = kCount;

  static std::string struct_name() { return "struct " + std::string(RecordSpec<T>::name); }

  // Whether `key` is field I's; the key's length is a constant here, so the comparison is a
  // few loads rather than a call.
  template <std::size_t I>
  static bool key_is(std::string_view key) {
    constexpr std::string_view name = std::get<I>(fields).key;
    return key.size() == name.size() && std::memcmp(key.data(), name.data(), name.size()) == 0;
  }

  // Field I's key as the writers write it, quoted and followed by ":"; with a "," before it
  // after another member. The keys are plain names, so they are written as they stand, in one
  // piece, not scanned for escapes at every record.
  template <std::size_t I, bool Following>
  static constexpr auto kKeyText = [] {
    constexpr std::string_view key = std::get<I>(fields).key;
    static_assert(std::none_of(key.begin(), key.end(),
                               [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }),
                  "a field's key needs no escapes");
    constexpr std::size_t comma = Following ? 1 : 0;
    std::array<char, key.size() + 3 + comma> written{};
    written[0] = ',';
    written[comma] = '"';
    for (std::size_t k = 0; k < key.size(); ++k) written[comma + 1 + k] = key[k];
    written[comma + key.size() + 1] = '"';
    written[comma + key.size() + 2] = ':';
    return written;
  }();
  template <std::size_t I>
  static constexpr std::string_view written_key(bool first) {
    return first ? std::string_view(kKeyText<I, false>.data(), kKeyText<I, false>.size())
                 : std::string_view(kKeyText<I, true>.data(), kKeyText<I, true>.size());
  }

  // The key identifier: the field's position in declaration order, or kNoField.
  static std::size_t field_id(std::string_view key) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      std::size_t id = kNoField;
      (void)((key_is<I>(key) ? (id = I, true) : false) || ...);
      return id;
    }(std::make_index_sequence<kCount>{});
  }

  // The same, trying the `expected` field first: the writers write the fields in declaration
  // order, so the field after the last one read is nearly always the next.
  static std::size_t field_id(std::string_view key, std::size_t expected) {
    const bool hit = [&]<std::size_t... I>(std::index_sequence<I...>) {
      bool is = false;
      (void)((expected == I ? (is = key_is<I>(key), true) : false) || ...);
      return is;
    }(std::make_index_sequence<kCount>{});
    return hit ? expected : field_id(key);
  }

  static std::string_view key_name(std::size_t id) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      std::string_view name;
      (void)((id == I ? (name = std::get<I>(fields).key, true) : false) || ...);
      return name;
    }(std::make_index_sequence<kCount>{});
  }

  static std::string expected_keys() {
    std::string s;
    std::apply([&](const auto&... f) { ((s += (s.empty() ? "`" : ", `"), s += f.key, s += '`'), ...); }, fields);
    return s;
  }

  template <class R>
  static bool read_field(R& r, T& out, std::size_t id) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      bool ok = false;
      (void)((id == I ? (ok = read_value(r, out.*(std::get<I>(fields).member)), true) : false) || ...);
      return ok;
    }(std::make_index_sequence<kCount>{});
  }

  template <class R>
  static bool read(R& r, T& out) {
    return read_record(r, out);
  }

  template <class R>
  static bool finish_read(R& r, T& out) {
    static_assert(check_read_hooks<T, R>());
    if constexpr (declared_hooks<T>().finish) return RecordSpec<T>::finish(r, out);
    return true;
  }

  // The members of one object as they come, each by its key, and afterwards the check that
  // every required field came. The tagged reader hands it members it has set aside.
  struct Members {
    T& out;
    std::uint64_t seen = 0;
    std::size_t expected = 0;

    // The expected field's key as the writers write it, taken straight from the input without
    // scanning it as a string; with the member's value read. Any other spelling of the key (an
    // escape, white space before ":") is left to `member`.
    template <class R>
    Taken expected_member(R& r) {
      const bool taken = [&]<std::size_t... I>(std::index_sequence<I...>) {
        bool is = false;
        (void)((expected == I ? (is = r.take(written_key<I>(true)), true)
                              : false) ||
               ...);
        return is;
      }(std::make_index_sequence<kCount>{});
      if (!taken) return Taken::Nothing;
      if (seen & (std::uint64_t{1} << expected))
        return r.fail("duplicate field `" + std::string(key_name(expected)) + "`"), Taken::Failed;
      seen |= std::uint64_t{1} << expected;
      const std::size_t id = expected++;
      return read_field(r, out, id) ? Taken::Member : Taken::Failed;
    }

    template <class R>
    bool member(R& r, std::string_view key) {
      static_assert(check_read_hooks<T, R>());
      const std::size_t id = field_id(key, expected);
      if (id == kNoField) {
        if constexpr (RecordSpec<T>::unknown == UnknownKeys::Hook) {
          return RecordSpec<T>::read_unknown(r, out, key);
        } else if constexpr (RecordSpec<T>::unknown == UnknownKeys::Reject) {
          return r.fail("unknown field `" + std::string(key) + "`, expected one of " + expected_keys());
        } else {
          return r.skip_value();
        }
      }
      if (seen & (std::uint64_t{1} << id)) return r.fail("duplicate field `" + std::string(key) + "`");
      seen |= std::uint64_t{1} << id;
      expected = id + 1;
      return read_field(r, out, id);
    }

    // Fields that did not come.
    template <class R>
    bool complete(R& r) const {
      return [&]<std::size_t... I>(std::index_sequence<I...>) {
        bool ok = true;
        (void)((ok = (seen & (std::uint64_t{1} << I)) || std::get<I>(fields).presence != Presence::Required ||
                     r.fail("missing field `" + std::string(std::get<I>(fields).key) + "`")) &&
               ...);
        return ok;
      }(std::make_index_sequence<kCount>{});
    }
  };

  template <class R>
  static bool read_object(R& r, T& out) {
    Members members{out};
    return read_members(
               r, [&](std::string_view key) { return members.member(r, key); },
               [&](R& in) { return members.expected_member(in); }) &&
           members.complete(r);
  }

  template <class R>
  static bool read_array(R& r, T& out) {
    bool ended = false;
    const auto invalid_length = [&] {
      return r.fail("invalid length, expected " + struct_name() + " with " + std::to_string(kCount) + " elements");
    };
    const bool ok = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return ([&] {
        const auto& f = std::get<I>(fields);
        if (!ended) {
          const char c = r.peek();
          if (c == ']') {
            ended = true;
          } else if (I > 0) {
            if (c != ',') return r.at_end() ? r.fail("EOF while parsing a list") : r.fail("expected ',' or ']'");
            r.advance();
          }
        }
        if (ended) return f.presence == Presence::Defaulted || invalid_length();
        return read_value(r, out.*(f.member));
      }() && ...);
    }(std::make_index_sequence<kCount>{});
    if (!ok) return false;
    if (!ended && r.peek() != ']') {
      if (r.peek() == ',') return r.fail("trailing characters: expected " + struct_name() + " with " + std::to_string(kCount) + " elements");
      return r.at_end() ? r.fail("EOF while parsing a list") : r.fail("expected ']'");
    }
    r.advance();
    return true;
  }

  template <class W>
  static void write_fields(W& w, const T& v, bool first) {
    static_assert(check_write_hooks<T, W>());
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((w.raw(written_key<I>(first)), first = false, write_value(w, v.*(std::get<I>(fields).member))), ...);
    }(std::make_index_sequence<kCount>{});
    if constexpr (declared_hooks<T>().write_extra) RecordSpec<T>::write_extra(w, v);
  }

  template <class W>
  static void write(W& w, const T& v) {
    write_record(w, v);
  }
};

// A record's reader and writer are functions of their own, not inline: a record whose header
// declares them extern has them compiled in its own .cpp only.
template <class R, Record T>
bool read_record(R& r, T& out) {
  using K = Kind<T>;
  const char c = r.peek();
  if (c == '{') {
    if (!K::read_object(r, out)) return false;
  } else if (c == '[' && !ObjectOnly<T>) {
    if (!r.enter()) return false;
    r.advance();
    if (!K::read_array(r, out)) return false;
    r.leave();
  } else {
    if (r.at_end()) return r.fail("unexpected end of input");
    return r.fail_type(K::struct_name());
  }
  return K::finish_read(r, out);
}

template <class W, Record T>
void write_record(W& w, const T& v) {
  w.raw("{");
  Kind<T>::write_fields(w, v, true);
  w.raw("}");
}

// ---- tagged records: std::variant<Kinds...>, written {"tag":"Kind",fields...} ----
// TaggedSpec<V> gives `tag` (the key) and `names` (one per alternative, in order).

template <Tagged V>
struct Kind<V> {
  static constexpr std::size_t kAlternatives = std::variant_size_v<V>;

  // A member other than the tag, set aside until the tag has named the kind: its key and
  // where its value stands in the input. Nothing of the value is copied, so a secret in it
  // exists only in the input and in the field that finally holds it.
  struct Held {
    std::string key;
    std::size_t begin = 0;
    std::size_t end = 0;
  };

  template <class R>
  static bool read(R& r, V& out) {
    return read_record(r, out);
  }

  // The held members, in arrival order, read as the fields of alternative I. Each value was
  // already checked as well-formed text, so it is read again by the text reader.
  template <std::size_t I, class R>
  static bool read_held(R& r, V& out, const std::vector<Held>& held) {
    using Alt = std::variant_alternative_t<I, V>;
    Alt alt{};
    typename Kind<Alt>::Members members{alt};
    for (const Held& h : held) {
      JsonTextReader value(r.input().substr(h.begin, h.end - h.begin));
      if (!members.member(value, h.key) || !value.finish()) return r.fail(value.error().message);
    }
    if (!members.complete(r) || !Kind<Alt>::finish_read(r, alt)) return false;
    out.template emplace<I>(std::move(alt));
    return true;
  }

  template <class W>
  static void write(W& w, const V& v) {
    write_record(w, v);
  }
};

template <class R, Tagged V>
bool read_record(R& r, V& out) {
  using K = Kind<V>;
  using Held = typename K::Held;
  if (r.peek() != '{') {
    if (r.at_end()) return r.fail("unexpected end of input");
    return r.fail_type("internally tagged enum");
  }
  // The tag may come at any position: the other members are checked (within the nesting
  // budget) and located first, then read as the named kind's fields.
  std::vector<Held> held;
  std::optional<std::size_t> kind;
  const bool ok = read_members(r, [&](std::string_view key) {
    if (key != TaggedSpec<V>::tag) {
      Held& h = held.emplace_back();
      h.key = key;  // before the value is read over the reader's scratch text
      r.peek();
      h.begin = r.position();
      if (!r.skip_value(true)) return false;
      h.end = r.position();
      return true;
    }
    if (kind) return r.fail("duplicate field `" + std::string(key) + "`");
    if (r.peek() != '"') return r.fail_type("variant identifier");
    std::string_view name;
    if (!r.read_string(name)) return false;
    for (std::size_t i = 0; i < K::kAlternatives; ++i)
      if (TaggedSpec<V>::names[i] == name) kind = i;
    return kind.has_value() || r.fail("unknown variant `" + std::string(name) + "`");
  });
  if (!ok) return false;
  if (!kind) return r.fail("missing field `" + std::string(TaggedSpec<V>::tag) + "`");
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    bool done = false;
    (void)((*kind == I ? (done = K::template read_held<I>(r, out, held), true) : false) || ...);
    return done;
  }(std::make_index_sequence<K::kAlternatives>{});
}

template <class W, Tagged V>
void write_record(W& w, const V& v) {
  w.raw("{");
  w.string(TaggedSpec<V>::tag);
  w.raw(":");
  w.string(TaggedSpec<V>::names[v.index()]);
  std::visit([&](const auto& alt) { Kind<std::decay_t<decltype(alt)>>::write_fields(w, alt, false); }, v);
  w.raw("}");
}

// The reader of a record (or tagged record) over bytes and over text, and its writer into a
// buffer, compiled once in the record's own .cpp (BROVIK_JSON_RECORD_INSTANCES there) and
// declared so in its header (BROVIK_JSON_EXTERN_RECORD, beside its spec): every other file
// that reads or writes the record, or one that holds it, calls them instead of compiling its
// own. Writers into the platform's sinks are compiled where they are used.
#define BROVIK_JSON_RECORD_FORMS(prefix, T)                                                        \
  prefix template bool ::brovik::json::read_record(::brovik::json::JsonByteReader&, T&);           \
  prefix template bool ::brovik::json::read_record(::brovik::json::JsonTextReader&, T&);           \
  prefix template void ::brovik::json::write_record(::brovik::json::JsonWriter<::brovik::json::BufferSink>&, \
                                                    const T&)
#define BROVIK_JSON_EXTERN_RECORD(T) BROVIK_JSON_RECORD_FORMS(extern, T)
#define BROVIK_JSON_RECORD_INSTANCES(T) BROVIK_JSON_RECORD_FORMS(, T)

}  // namespace brovik::json
