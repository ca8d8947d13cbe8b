#pragma once
// The sale an operation already produced. A checkout that is resumed asks for it before any
// register step: a recorded sale means the receipt was printed and must not be printed again.
#include <optional>
#include <string_view>

#include "model/sale.hpp"
#include "store/local_store.hpp"

namespace brovik {

// None when the operation has no sale; otherwise the sale, verified. The scope is not
// compared here: the checkout compares the sale with its own intent.
StoreResult<std::optional<Sale>> sale_by_operation(LocalStore& store, std::string_view operation_id);

}  // namespace brovik
