/*
 * Keeps the session between runs as JSON text in the OS credential store, with a marker file in
 * the local application data folder that turns restoring off. load_saved_session looks for the
 * marker before reading the credential and range-checks what it parses. save_session checks the
 * same ranges before writing. disable_session_restore writes the marker and deletes the
 * credential, and enable_session_restore removes the marker.
 */
#include "api/session_store.hpp"

#include "api/session.hpp"
#include "api/texts.hpp"
#include "platform/credential_store.hpp"
#include "platform/data_folder.hpp"
#include "platform/marker_file.hpp"

namespace brovik::api {
namespace {

constexpr std::string_view kAppFolder = "Brovik.retail";
constexpr std::string_view kMarkerName = "session-restore-disabled";
constexpr std::string_view kMarkerContent = "disabled";
constexpr std::size_t kMaxStoredBytes = 70'000;
// Text read back may be up to 70,000 bytes, while text to be written is refused past 1,280 UTF-16
// code units.
constexpr std::size_t kMaxStoredUtf16Units = 1'280;

// The entry: account "current-user" of the service "ru.brovik.retail.session".
constexpr platform::CredentialName kCredential{"current-user", "ru.brovik.retail.session"};
constexpr std::string_view kCredentialLabel = "Brovik Розница: сессия";

SignInError store_failure() { return SignInError::message(text::session_store_failed); }

bool fields_in_range(const SavedSession& s) {
  const auto token_ok = [](const Secret& t) { return !t.empty() && t.size() <= kMaxTokenBytes; };
  return token_ok(s.access) && token_ok(s.refresh) && s.client_id != 0 && s.user_id != 0;
}

// UTF-16 code units of a UTF-8 text: one per code point, two for those past U+FFFF (lead
// bytes 0xF0 and above).
std::size_t utf16_units(std::string_view text) {
  // Every byte that is not a continuation byte (10xxxxxx) starts a code point: "ab" counts 2, a
  // two-byte letter counts 1, and a four-byte sequence led by 0xF0 counts 2.
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

}  // namespace

Result<std::filesystem::path, SignInError> session_marker_path() {
  auto base = platform::local_app_data_folder();
  if (!base) return fail(store_failure());
  return *base / kAppFolder / kMarkerName;
}

Result<std::optional<SavedSession>, SignInError> load_saved_session() {
  auto marker = session_marker_path();
  if (!marker) return fail(marker.error());
  auto present = platform::marker_present(*marker);
  if (!present) return fail(store_failure().with_cause(FailureCause::system(present.error())));
  // With the marker present the credential is not read at all, so nothing is restored after a
  // sign-out.
  if (*present) return std::optional<SavedSession>();

  auto stored = platform::read_credential(kCredential);
  if (!stored) return fail(store_failure());
  if (!*stored) return std::optional<SavedSession>();
  const Secret text = std::move(**stored);  // wiped on every way out
  // An oversized text is SessionInvalid before parsing, which restore_session treats as a session
  // to clear.
  if (text.size() > kMaxStoredBytes) return fail(SignInError::session_invalid());
  auto session = parse_saved_session(text.view());
  if (!session) return fail(json::format_failure(session.error()));
  if (!fields_in_range(*session)) return fail(SignInError::session_invalid());
  return std::optional<SavedSession>(std::move(session).value());
}

Result<void, SignInError> save_session(const SavedSession& session) {
  if (!fields_in_range(session)) return fail(SignInError::session_invalid());
  const Secret text = saved_session_text(session);
  if (utf16_units(text.view()) > kMaxStoredUtf16Units) return fail(store_failure());
  if (!platform::write_credential(kCredential, kCredentialLabel, text)) return fail(store_failure());
  return {};
}

Result<void, SignInError> disable_session_restore() {
  // Both steps are always tried, and either one succeeding is enough: the marker alone or a
  // deleted credential alone leaves load_saved_session with nothing to restore.
  bool marker_written = false;
  if (auto marker = session_marker_path()) {
    if (auto base = platform::local_app_data_folder()) {
      // The folder is created as the store creates it: private, and no link in its place.
      if (platform::create_private_folders(*base, {kAppFolder}))
        marker_written = platform::write_marker(*marker, kMarkerContent).has_value();
    }
  }
  const bool credential_deleted = platform::delete_credential(kCredential).has_value();
  if (!marker_written && !credential_deleted) return fail(store_failure());
  return {};
}

Result<void, SignInError> enable_session_restore() {
  auto marker = session_marker_path();
  if (!marker) return fail(marker.error());
  auto removed = platform::remove_marker(*marker);
  if (!removed) return fail(store_failure().with_cause(FailureCause::system(removed.error())));
  return {};
}

}  // namespace brovik::api
