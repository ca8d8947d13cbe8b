#pragma once
// The session kept between runs in the system's credential store: the two tokens, their
// expiry times and the account. Its JSON text holds the tokens, so it only ever lives in a
// Secret. The limits on the fields are checked by whoever loads or saves it.
#include <cstdint>
#include <string_view>

#include "base/secret.hpp"
#include "model/json/json.hpp"

namespace brovik::api {

struct SavedSession {
  Secret access;
  Secret refresh;
  std::uint64_t expires = 0;          // Unix seconds at which the access token expires
  std::uint64_t refresh_expires = 0;  // Unix seconds at which the refresh token expires
  std::uint64_t client_id = 0;
  std::uint64_t user_id = 0;
  friend bool operator==(const SavedSession&, const SavedSession&) = default;
};

// Reads the credential's text (already known to be UTF-8).
json::JsonResult<SavedSession> parse_saved_session(std::string_view text);

// The compact JSON text that goes into the credential.
Secret saved_session_text(const SavedSession& session);

}  // namespace brovik::api

namespace brovik::json {

template <>
struct RecordSpec<api::SavedSession> {
  static constexpr std::string_view name = "SavedSession";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("access", &api::SavedSession::access),
      required("refresh", &api::SavedSession::refresh),
      required("expires", &api::SavedSession::expires),
      required("refresh_expires", &api::SavedSession::refresh_expires),
      required("client_id", &api::SavedSession::client_id),
      required("user_id", &api::SavedSession::user_id),
  };
};

}  // namespace brovik::json
