#pragma once
// A password, token or job request: its whole buffer, spare capacity included, is
// overwritten with zeros when it is released or replaced.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace brovik {

// Zeros `size` bytes at `data` in a way the compiler may not leave out as a dead store.
void wipe_bytes(void* data, std::size_t size);

class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string_view text) { s_.assign(text); }
  // Takes the caller's buffer over without copying it; whatever stays in `text` is wiped.
  explicit Secret(std::string&& text) : s_(std::move(text)) { wipe(text); }
  Secret(const Secret& other) : s_(other.s_) {}
  Secret(Secret&& other) noexcept : s_(std::move(other.s_)) { wipe(other.s_); }
  Secret& operator=(const Secret& other) {
    if (this != &other) {
      wipe(s_);
      s_.clear();
      s_.shrink_to_fit();
      s_ = other.s_;
    }
    return *this;
  }
  Secret& operator=(Secret&& other) noexcept {
    if (this != &other) {
      wipe(s_);
      s_ = std::move(other.s_);
      wipe(other.s_);
    }
    return *this;
  }
  ~Secret() { wipe(s_); }

  std::string_view view() const { return s_; }
  bool empty() const { return s_.empty(); }
  std::size_t size() const { return s_.size(); }
  friend bool operator==(const Secret& a, const Secret& b) { return a.s_ == b.s_; }

  // Zeros the whole buffer now and leaves the text empty. The buffer stays allocated, so the
  // owner can show that nothing of the secret is left in it.
  void erase() { wipe(s_); }
  // Whether every byte of the buffer, spare capacity and terminator included, is zero.
  bool zeroed() const;

  // Zeros every byte of the string's buffer, the spare capacity included.
  static void wipe(std::string& s);

  // For a text field that writes into the secret in place: `capacity` bytes (the terminator
  // included), zero past the text, in a buffer that does not move while the field edits it,
  // so no copy of a typed byte is left behind in freed memory. `edited` then takes the text up
  // to the first zero byte and zeros the rest.
  std::span<char> edit_buffer(std::size_t capacity);
  void edited();

 private:
  std::string s_;
};

}  // namespace brovik
