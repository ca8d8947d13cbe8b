#pragma once
// What a second start exchanges with the running instance: the address file the running one
// publishes, and the one message the second sends over loopback. Both refuse any key beyond
// their two, so a message or file with more is refused whole.
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "base/secret.hpp"
#include "model/json/record.hpp"

namespace brovik::single_instance {

enum class ActivationAction { Activate };

struct Activation {
  Secret session;  // the token read from the address file
  ActivationAction action = ActivationAction::Activate;
  friend bool operator==(const Activation&, const Activation&) = default;
};

// "instance-address.json": where the running instance listens on 127.0.0.1, and its token.
struct Address {
  std::uint16_t port = 0;
  Secret session;
  friend bool operator==(const Address&, const Address&) = default;
};

}  // namespace brovik::single_instance

namespace brovik::json {

template <>
struct EnumSpec<single_instance::ActivationAction> {
  static constexpr std::string_view name = "ActivationAction";
  static constexpr std::array names{std::pair{single_instance::ActivationAction::Activate, std::string_view("activate")}};
};

template <>
struct RecordSpec<single_instance::Activation> {
  static constexpr std::string_view name = "Activation";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("session", &single_instance::Activation::session),
      required("action", &single_instance::Activation::action),
  };
};

template <>
struct RecordSpec<single_instance::Address> {
  static constexpr std::string_view name = "Address";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("port", &single_instance::Address::port),
      required("session", &single_instance::Address::session),
  };
};

}  // namespace brovik::json
