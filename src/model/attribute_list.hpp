#pragma once
// A card's characteristics (name and value texts) as a loaded catalogue keeps them: one owned
// block holding the packed texts. A list of two std::strings each costs 64 bytes and a heap
// block for every text past the short-string room, and a catalogue holds some five of them on
// each of its tens of thousands of cards; the packed block costs 8 bytes per characteristic
// beside its texts. Its JSON form is the list of {"name","value"} objects records always had.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "model/json/record.hpp"

namespace brovik {

template <class Text>
struct BasicAttribute {
  Text name;
  Text value;
  friend bool operator==(const BasicAttribute&, const BasicAttribute&) = default;
};

// A characteristic with texts of its own, as the catalogue's import builds and updates them.
using Attribute = BasicAttribute<std::string>;
// A characteristic as a list hands it out: valid while the list is neither changed nor gone.
using AttributeView = BasicAttribute<std::string_view>;

class AttributeList {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = AttributeView;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = AttributeView;

    Iterator() = default;
    AttributeView operator*() const {
      const char* text = at_ + kLengths;
      return {std::string_view(text, name_length()), std::string_view(text + name_length(), value_length())};
    }
    Iterator& operator++() {
      at_ += kLengths + name_length() + value_length();
      return *this;
    }
    Iterator operator++(int) {
      Iterator was = *this;
      ++*this;
      return was;
    }
    friend bool operator==(const Iterator&, const Iterator&) = default;

   private:
    friend class AttributeList;
    explicit Iterator(const char* at) : at_(at) {}
    std::uint32_t name_length() const { return load_length(at_); }
    std::uint32_t value_length() const { return load_length(at_ + sizeof(std::uint32_t)); }
    const char* at_ = nullptr;
  };
  using iterator = Iterator;
  using const_iterator = Iterator;
  using value_type = AttributeView;

  AttributeList() = default;
  AttributeList(std::initializer_list<Attribute> attributes);
  explicit AttributeList(std::span<const Attribute> attributes);
  AttributeList(const AttributeList& other);
  AttributeList& operator=(const AttributeList& other);
  AttributeList(AttributeList&& other) noexcept { swap(other); }
  AttributeList& operator=(AttributeList&& other) noexcept {
    AttributeList gone(std::move(other));
    swap(gone);
    return *this;
  }
  ~AttributeList() { std::free(block_); }

  // Past 4 GiB of packed texts the list throws std::length_error, as a std::string does past
  // its max_size(); every input that reaches a list is bounded far below.
  void append(std::string_view name, std::string_view value) {
    const std::size_t adding = kLengths + name.size() + value.size();
    if (adding > capacity_ - used_) grow(adding);
    char* at = block_ + used_;
    store_length(at, name.size());
    store_length(at + sizeof(std::uint32_t), value.size());
    if (!name.empty()) std::memcpy(at + kLengths, name.data(), name.size());
    if (!value.empty()) std::memcpy(at + kLengths + name.size(), value.data(), value.size());
    used_ += static_cast<std::uint32_t>(adding);
    count_ += 1;
  }
  // Keeps the room, as a std::vector does.
  void clear() {
    count_ = 0;
    used_ = 0;
  }
  // Gives back the room kept for further appends.
  void shrink_to_fit();

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Iterator begin() const { return Iterator(block_); }
  Iterator end() const { return Iterator(block_ + used_); }

  friend bool operator==(const AttributeList& a, const AttributeList& b) {
    return a.count_ == b.count_ && a.used_ == b.used_ && (a.used_ == 0 || std::memcmp(a.block_, b.block_, a.used_) == 0);
  }

 private:
  // Each characteristic: its name's and its value's lengths (4 bytes each, unaligned), its
  // name, its value.
  static constexpr std::size_t kLengths = 2 * sizeof(std::uint32_t);
  static std::uint32_t load_length(const char* at) {
    std::uint32_t n;
    std::memcpy(&n, at, sizeof n);
    return n;
  }
  static void store_length(char* at, std::size_t n) {
    const auto length = static_cast<std::uint32_t>(n);
    std::memcpy(at, &length, sizeof length);
  }

  void swap(AttributeList& other) noexcept {
    std::swap(block_, other.block_);
    std::swap(count_, other.count_);
    std::swap(used_, other.used_);
    std::swap(capacity_, other.capacity_);
  }
  // Room for `adding` more bytes; throws std::length_error past the limit.
  void grow(std::size_t adding);
  // Moves the texts into a block of exactly `capacity` bytes, in place where the allocator can.
  void resize_block(std::size_t capacity);

  // Allocated with malloc, so that a block is grown and trimmed by realloc, mostly in place.
  char* block_ = nullptr;  // null while the list holds nothing
  std::uint32_t count_ = 0;
  std::uint32_t used_ = 0;
  std::uint32_t capacity_ = 0;
};

}  // namespace brovik

namespace brovik::json {

// A text of the element a list of characteristics is read through, valid until the list has
// taken it: a text without escapes stays where it stands in the input, and the rare escaped
// one is decoded into a buffer used over and over. Reading a list so copies each text once,
// into the list, and allocates nothing per characteristic.
struct ScratchText {
  std::string_view text;
  std::string decoded;
};

template <>
struct Kind<ScratchText> {
  template <class R>
  static bool read(R& r, ScratchText& out) {
    std::string_view s;
    if (!r.read_string(s)) return false;
    const std::string_view in = r.input();
    const std::less<const char*> before;
    if (!before(s.data(), in.data()) && !before(in.data() + in.size(), s.data() + s.size())) {
      out.text = s;
    } else {
      out.decoded.assign(s);
      out.text = out.decoded;
    }
    return true;
  }
};

// The keys of a characteristic whatever holds its texts: the owned one, the list's view of
// one, and the scratch element the list is read through.
template <class Text>
struct RecordSpec<BasicAttribute<Text>> {
  static constexpr std::string_view name = "Attribute";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("name", &BasicAttribute<Text>::name),
      required("value", &BasicAttribute<Text>::value),
  };
};

// Read and written as a list of characteristics, with the errors of any list.
template <>
struct Kind<AttributeList> {
  template <class R>
  static bool read(R& r, AttributeList& out) {
    // Gathered in this thread's own list, whose room stays from list to list, and copied out
    // at the end: one allocation of exactly the texts' size for each list read.
    thread_local AttributeList gathered;
    gathered.clear();
    out = AttributeList();
    BasicAttribute<ScratchText> element;
    const bool ok = read_list(r, [&] {
      if (!read_value(r, element)) return false;
      gathered.append(element.name.text, element.value.text);
      return true;
    });
    if (!ok) return false;
    if (!gathered.empty()) out = gathered;
    return true;
  }
  template <class W>
  static void write(W& w, const AttributeList& list) {
    write_list(w, list);
  }
};

}  // namespace brovik::json
