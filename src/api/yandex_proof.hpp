#pragma once
// The Yandex sign-in child's reply on its standard output: the authorisation code from the
// redirect and the state token it was given. Both are secrets.
#include <string_view>

#include "base/secret.hpp"
#include "model/json/record.hpp"

namespace brovik::api {

struct Proof {
  Secret code;
  Secret state;
  friend bool operator==(const Proof&, const Proof&) = default;
};

}  // namespace brovik::api

namespace brovik::json {

template <>
struct RecordSpec<api::Proof> {
  static constexpr std::string_view name = "Proof";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("code", &api::Proof::code),
      required("state", &api::Proof::state),
  };
};

}  // namespace brovik::json
