#pragma once
// The checkout worker: one long-lived thread that carries out the register side of a cash
// sale for the window, one command at a time, each answered by one event. It keeps nothing
// between commands: every Pay and Cancel opens the store and reads the active checkout afresh,
// and the phase stored with the operation is the only memory of a sale in progress, so a Pay
// after an error, a closed window or a crash continues where the last one stopped. It never
// talks to a register itself: each register step is a receipt job in a child process.
#include <functional>
#include <optional>

#include "base/worker_channel.hpp"
#include "checkout/messages.hpp"
#include "checkout/receipt_job.hpp"
#include "store/local_store.hpp"

namespace brovik::checkout {

// How the worker runs one receipt job; the workstation runs its own executable's child.
using ReceiptJobRunner = std::function<ReceiptJobResult(const Intent&, ReceiptAction, const Secret& password,
                                                        const std::optional<PrintedRequisites>& requisites)>;
ReceiptJobRunner own_receipt_jobs();

using CheckoutEnds = WorkerEnds<CheckoutCommand, CheckoutEvent>;
using CheckoutSide = WorkerSide<CheckoutCommand, CheckoutEvent>;

// Makes both channels (one message each way) and starts the worker's thread detached; the
// window keeps the returned ends and ends the worker by dropping either of them.
CheckoutEnds spawn_checkout_worker(GuiContext gui, ReceiptJobRunner jobs = own_receipt_jobs());

// The thread's body: answers commands until the window has dropped its sender or its
// receiver. A command under way when that happens is finished first and its answer lost.
void checkout_worker_loop(CheckoutSide side, const ReceiptJobRunner& jobs);

// One command's answer. Whatever the path, the command's password has been zeroed when it
// returns (its buffer kept, so that this can be shown).
CheckoutEvent answer_checkout_command(CheckoutCommand& command, const ReceiptJobRunner& jobs);

// Takes the store's active checkout from its stored phase to Complete: the recorded sale, or
// the failure that stopped it with the phase left where it was. Typed requisites go only to the
// receipt job of a checkout whose receipt is pending; they never start a print.
Result<Sale, SignInError> advance_checkout(LocalStore& store, const Secret& password, const ReceiptJobRunner& jobs,
                                           const std::optional<PrintedRequisites>& requisites = std::nullopt);

}  // namespace brovik::checkout
