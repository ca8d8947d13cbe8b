#pragma once
// Recording a completed sale: the sale, its outbox entry and the deletion of the store's
// draft commit together or not at all.
#include <functional>

#include "model/sale.hpp"
#include "store/local_store.hpp"

namespace brovik {

// The steps inside the recording transaction, in order.
enum class RecordSaleStep { Began, OutboxCounted, SaleInserted, OutboxInserted, DraftDeleted, Committed };

// Told each step as it is done; lets a test stop the process at a chosen point. The
// workstation passes none.
using RecordSaleProbe = std::function<void(RecordSaleStep)>;

// Stores the sale with an outbox entry due at once and deletes the store's draft. The sale
// must agree with the draft it was sold from; a number already stored with the same payload
// is success without any change.
StoreResult<void> record_sale(LocalStore& store, const Sale& sale, const RecordSaleProbe& probe = {});

}  // namespace brovik
