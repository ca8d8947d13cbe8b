#pragma once
// The session kept between runs: the saved session's JSON text in the desktop's credential
// store, and the marker file "session-restore-disabled" in the data folder that switches
// its restore off. The password is never stored; without a credential store nothing is kept.
#include <filesystem>
#include <optional>

#include "api/saved_session.hpp"
#include "base/result.hpp"
#include "base/sign_in_error.hpp"

namespace brovik::api {

// Every failure below is "Не удалось обратиться к защищённому хранилищу сессии ОС. Повторите
// вход; пароль не сохраняется." unless it says otherwise.

// <local application data>/Brovik.retail/session-restore-disabled
Result<std::filesystem::path, SignInError> session_marker_path();

// None when the marker is there (the credential is then not read) or nothing is stored. A
// stored text over 70,000 bytes or with a token of 0 or over 32,768 bytes or an account or
// user of 0: SessionInvalid. A text that is not a saved session: the format text.
Result<std::optional<SavedSession>, SignInError> load_saved_session();

// Stores the session (SessionInvalid for out-of-range fields, nothing written); a JSON text
// over 1,280 UTF-16 code units is refused before the store is asked. The marker is untouched.
Result<void, SignInError> save_session(const SavedSession& session);

// Writes the marker and deletes the credential; fails only when both steps failed.
Result<void, SignInError> disable_session_restore();

// Removes the marker; none there is success.
Result<void, SignInError> enable_session_restore();

}  // namespace brovik::api
