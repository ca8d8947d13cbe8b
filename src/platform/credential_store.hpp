#pragma once
// The desktop's credential store (the Secret Service, through libsecret): one secret text
// per account and service name, kept for the user between runs. Without a running Secret
// Service every call fails; nothing is ever written anywhere else instead.
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "base/secret.hpp"

namespace brovik::platform {

struct CredentialName {
  std::string_view account;
  std::string_view service;
};

// Why the store could not be used; for a debugger, no user sees it.
struct CredentialFailure {
  int code = 0;  // the GError code, -1 for a text that is not UTF-8, kNoStoreModule below
  // The store's module (desktop_modules.hpp) could not be loaded.
  static constexpr int kNoStoreModule = -2;
};

// The stored text, or none when nothing is stored under the name.
Result<std::optional<Secret>, CredentialFailure> read_credential(const CredentialName& name);

// Stores `text` under the name, replacing what was there; `label` is what the desktop's
// keyring manager shows for it.
Result<void, CredentialFailure> write_credential(const CredentialName& name, std::string_view label,
                                                 const Secret& text);

// Removes what is stored under the name; nothing stored counts as removed.
Result<void, CredentialFailure> delete_credential(const CredentialName& name);

}  // namespace brovik::platform
