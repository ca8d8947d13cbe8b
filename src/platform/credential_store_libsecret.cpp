/*
 * Implements the credential module's three calls over libsecret's synchronous password calls, all
 * matching entries by the schema's account and service attributes. Each call passes a raw GError
 * slot, then at once hands it to an owning pointer so that it is freed on every return; a set
 * error becomes a CredentialFailure with its code.
 */
#include <libsecret/secret.h>

#include <memory>
#include <string>

#include "platform/credential_store.hpp"
#include "platform/desktop_modules.hpp"

namespace brovik::platform {
namespace {

// The attributes every entry of the program carries; the schema's name keeps them apart
// from other programs' entries with the same attribute names.
const SecretSchema kSchema = {"ru.brovik.retail.Credential",
                              SECRET_SCHEMA_NONE,
                              {
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                              },
                              0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

struct ErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using OwnedError = std::unique_ptr<GError, ErrorDeleter>;

// libsecret's own wiping release of a looked-up password.
struct PasswordDeleter {
  void operator()(gchar* p) const { secret_password_free(p); }
};

// A string_view carries no terminating NUL, so both names are copied into strings whose c_str()
// can go into libsecret's attribute list.
struct Attributes {
  explicit Attributes(const CredentialName& name) : account(name.account), service(name.service) {}
  std::string account;
  std::string service;
};

// A null error gives code 0, which is what a store call that returned false without setting an
// error reports.
CredentialFailure failure(const GError* error) { return CredentialFailure{error != nullptr ? error->code : 0}; }

}  // namespace

Result<std::optional<Secret>, CredentialFailure> modules::read_credential_libsecret(const CredentialName& name) {
  const Attributes a(name);
  GError* raw = nullptr;
  std::unique_ptr<gchar, PasswordDeleter> text(secret_password_lookup_sync(
      &kSchema, nullptr, &raw, "account", a.account.c_str(), "service", a.service.c_str(), nullptr));
  const OwnedError error(raw);
  if (error) return fail(failure(error.get()));
  // No text and no error means nothing is stored under the name: a success with no value.
  if (!text) return std::optional<Secret>();
  const std::string_view view(text.get());
  // Bytes that are not valid UTF-8 fail with code -1 instead of becoming a Secret.
  if (!g_utf8_validate(view.data(), static_cast<gssize>(view.size()), nullptr)) return fail(CredentialFailure{-1});
  return std::optional<Secret>(Secret(view));
}

Result<void, CredentialFailure> modules::write_credential_libsecret(const CredentialName& name, std::string_view label,
                                                                  const Secret& text) {
  const Attributes a(name);
  const std::string owned_label(label);
  // libsecret takes a NUL-terminated text: a copy that is wiped with the Secret.
  const Secret terminated(std::string(text.view()) + '\0');
  GError* raw = nullptr;
  const gboolean stored =
      secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, owned_label.c_str(), terminated.view().data(),
                                 nullptr, &raw, "account", a.account.c_str(), "service", a.service.c_str(), nullptr);
  const OwnedError error(raw);
  // A false result counts as failure even when no error was set.
  if (!stored || error) return fail(failure(error.get()));
  return {};
}

Result<void, CredentialFailure> modules::delete_credential_libsecret(const CredentialName& name) {
  const Attributes a(name);
  GError* raw = nullptr;
  // The returned boolean is ignored, so only a set error fails, and a name with nothing stored
  // counts as removed.
  secret_password_clear_sync(&kSchema, nullptr, &raw, "account", a.account.c_str(), "service", a.service.c_str(),
                             nullptr);
  const OwnedError error(raw);
  if (error) return fail(failure(error.get()));
  return {};
}

}  // namespace brovik::platform

// The credential store module's one export.
extern "C" __attribute__((visibility("default"))) const brovik::platform::modules::Credentials*
brovik_credentials_module() {
  using namespace brovik::platform::modules;
  // A function-local static, so the returned pointer stays valid as long as the module stays
  // loaded.
  static const Credentials table{kAbi, read_credential_libsecret, write_credential_libsecret,
                                 delete_credential_libsecret};
  return &table;
}
