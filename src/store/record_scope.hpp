#pragma once
// A checkout intent or a sale names its own account; the store keeps only records of the
// account that the file is bound to.
#include <cstdint>

#include "store/local_store.hpp"

namespace brovik {

// SessionInvalid when no scope is stored or it names other ids; the scope's read failure
// unchanged. Called before any transaction of the caller's own.
StoreResult<void> require_record_scope(LocalStore& store, std::uint64_t client_id, std::uint64_t user_id);

// Payloads of checkouts and sales are read through this cap, in characters.
inline constexpr std::int64_t kStoredRecordCap = 262'144;

}  // namespace brovik
