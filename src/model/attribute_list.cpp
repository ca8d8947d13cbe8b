#include "model/attribute_list.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

namespace brovik {

namespace {
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max();
// The first block of a list that grows by appends: a card's characteristics mostly fit, and
// a list read from JSON is trimmed to its texts once read.
constexpr std::size_t kFirstRoom = 512;
}  // namespace

AttributeList::AttributeList(std::initializer_list<Attribute> attributes)
    : AttributeList(std::span<const Attribute>(attributes.begin(), attributes.size())) {}

AttributeList::AttributeList(std::span<const Attribute> attributes) {
  std::size_t bytes = 0;
  for (const Attribute& a : attributes) bytes += kLengths + a.name.size() + a.value.size();
  if (bytes > kMaxBytes) throw std::length_error("AttributeList");
  if (bytes > 0) resize_block(bytes);
  for (const Attribute& a : attributes) append(a.name, a.value);
}

AttributeList::AttributeList(const AttributeList& other) {
  if (other.used_ == 0) return;
  resize_block(other.used_);
  std::memcpy(block_, other.block_, other.used_);
  used_ = other.used_;
  count_ = other.count_;
}

AttributeList& AttributeList::operator=(const AttributeList& other) {
  if (this != &other) {
    AttributeList copy(other);
    swap(copy);
  }
  return *this;
}

void AttributeList::grow(std::size_t adding) {
  if (adding > kMaxBytes - used_) throw std::length_error("AttributeList");
  const std::size_t needed = used_ + adding;
  resize_block(std::min(kMaxBytes, std::max({needed, 2 * std::size_t{capacity_}, kFirstRoom})));
}

void AttributeList::resize_block(std::size_t capacity) {
  void* block = std::realloc(block_, capacity);
  if (block == nullptr) throw std::bad_alloc();
  block_ = static_cast<char*>(block);
  capacity_ = static_cast<std::uint32_t>(capacity);
}

void AttributeList::shrink_to_fit() {
  if (used_ == 0)
    AttributeList().swap(*this);
  else if (capacity_ > used_)
    resize_block(used_);
}

}  // namespace brovik
