#pragma once
// A value or the failure that took its place. Failures travel as values between modules;
// no exception crosses a module boundary. Asking a failure for its value (or a value for its
// failure) is a bug of the caller: the program stops there, it does not throw.
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>

namespace brovik {

template <class E>
struct Failure {
  E error;
};

template <class E>
Failure<std::decay_t<E>> fail(E&& e) {
  return Failure<std::decay_t<E>>{std::forward<E>(e)};
}

template <class T, class E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  Result(const T& v) : v_(std::in_place_index<0>, v) {}
  Result(T&& v) : v_(std::in_place_index<0>, std::move(v)) {}
  template <class U>
    requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::decay_t<U>, T> &&
             !std::is_same_v<std::decay_t<U>, Result>)
  Result(U&& v) : v_(std::in_place_index<0>, std::forward<U>(v)) {}
  template <class F>
    requires std::is_constructible_v<E, F>
  Result(Failure<F> f) : v_(std::in_place_index<1>, std::move(f.error)) {}

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return *std::get_if<0>(&checked(true)); }
  const T& value() const& { return *std::get_if<0>(&checked(true)); }
  T&& value() && { return std::move(*std::get_if<0>(&checked(true))); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() & { return *std::get_if<1>(&checked(false)); }
  const E& error() const& { return *std::get_if<1>(&checked(false)); }
  E&& error() && { return std::move(*std::get_if<1>(&checked(false))); }

 private:
  std::variant<T, E>& checked(bool value_wanted) {
    if (has_value() != value_wanted) [[unlikely]] std::abort();
    return v_;
  }
  const std::variant<T, E>& checked(bool value_wanted) const {
    if (has_value() != value_wanted) [[unlikely]] std::abort();
    return v_;
  }
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <class F>
    requires std::is_constructible_v<E, F>
  Result(Failure<F> f) : v_(std::in_place_index<1>, std::move(f.error)) {}

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  E& error() & { return *std::get_if<1>(&checked()); }
  const E& error() const& { return *std::get_if<1>(&checked()); }
  E&& error() && { return std::move(*std::get_if<1>(&checked())); }

 private:
  std::variant<std::monostate, E>& checked() {
    if (has_value()) [[unlikely]] std::abort();
    return v_;
  }
  const std::variant<std::monostate, E>& checked() const {
    if (has_value()) [[unlikely]] std::abort();
    return v_;
  }
  std::variant<std::monostate, E> v_;
};

}  // namespace brovik
