#include "store/record_scope.hpp"

namespace brovik {

StoreResult<void> require_record_scope(LocalStore& store, std::uint64_t client_id, std::uint64_t user_id) {
  const auto scope = read_stored_scope(store);
  if (!scope) return fail(scope.error());
  if (!*scope || **scope != StoredScope{client_id, user_id}) return fail(SignInError::session_invalid());
  return {};
}

}  // namespace brovik
