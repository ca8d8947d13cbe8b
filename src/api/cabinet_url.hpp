#pragma once
// The account's own base address, as the web service names it: it must be the default
// server's origin, with the root path or one shard label ("sb01" to "sb99"), and nothing
// else. Every "api/" path of the session resolves below it.
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/sign_in_error.hpp"

namespace brovik::api {

// "sb" and two ASCII digits, not both zero.
bool is_shard_label(std::string_view text);

// The normalised base address ("https://host[:port]/" or ".../sbNN/"), or SessionInvalid.
// `default_address` is the client's default server address.
Result<std::string, SignInError> validate_cabinet_url(std::string_view text, std::string_view default_address);

// `relative` ("api/...") below a base address that ends with "/".
Result<std::string, SignInError> resolve_api_path(std::string_view base_url, std::string_view relative);

}  // namespace brovik::api
