#include "checkout/receipt_child.hpp"

#include <cassert>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "base/texts.hpp"
#include "checkout/receipt_records.hpp"
#include "checkout/texts.hpp"
#include "fiscal/journal.hpp"
#include "fiscal/sale.hpp"
#include "fiscal/texts.hpp"
#include "model/json/json.hpp"
#include "model/texts.hpp"
#include "platform/capped_reader.hpp"
#include "platform/child_kinds.hpp"
#include "platform/clock.hpp"
#include "platform/digest.hpp"
#include "platform/process_watchdog.hpp"
#include "platform/stream_sinks.hpp"
#include "platform/test_seams.hpp"

namespace brovik::checkout {
namespace {

using fiscal::DeviceJournal;
using fiscal::DocumentStart;
using fiscal::Record;
using fiscal::SaleMode;
using fiscal::SaleRequest;
using platform::ChildKind;

// A failed job: its text, and whether the journal holds (or may hold) an operation of this
// register without a confirmed outcome when the job ends. Only such a failure is reported as
// an unknown result; one that provably left nothing behind is told as what it is, even while
// its row stands (a document command that never left has the outcome "nothing").
struct Failed {
  Failed(std::string why, bool left_unsettled, std::optional<std::uint64_t> document = std::nullopt)
      : text(std::move(why)), unsettled(left_unsettled), requisites_for(document) {}
  std::string text;
  bool unsettled;
  // The register made this operation's receipt, numbered so, and only the cashier can read its
  // requisites.
  std::optional<std::uint64_t> requisites_for;
  // Nothing was read: the register's service may still carry the operation out until then.
  std::optional<std::uint64_t> readable_from;
};

using Outcome = Result<std::optional<Receipt>, Failed>;

Failure<Failed> settled(std::string_view text) { return fail(Failed{std::string(text), false}); }
Failure<Failed> unsettled(std::string_view text) { return fail(Failed{std::string(text), true}); }
Failure<Failed> unknown_result() { return unsettled(text::register_result_unknown); }
Failure<Failed> requisites_wanted(std::uint64_t document) {
  return fail(Failed{std::string(text::receipt_requisites_required), true, document});
}
Failure<Failed> still_settling(std::uint64_t readable_from) {
  Failed failed{std::string(text::register_result_unknown), true};
  failed.readable_from = readable_from;
  return fail(std::move(failed));
}

bool matches(const Record& row, const ReceiptJob& job, const std::string& hash) {
  const Intent& in = job.intent;
  return row.operation == in.operation_id && row.client == in.client_id && row.user == in.user_id &&
         row.warehouse == in.warehouse_id && row.hash == hash;
}

// One job on an open journal, by the state of this register's row.
class ReceiptChild {
 public:
  ReceiptChild(DeviceJournal& journal, const ReceiptJob& job, std::string hash)
      : journal_(journal), job_(job), hash_(std::move(hash)) {}

  Outcome run(const std::optional<Record>& row) {
    const ReceiptAction action = job_.action;
    const bool printing = action == ReceiptAction::Print || action == ReceiptAction::Resume;
    if (job_.requisites) return complete_unread(row);
    if (!row) {
      if (action == ReceiptAction::Preflight) return check();
      if (action == ReceiptAction::Ack) return clear(false);
      return print_new();
    }
    if (!matches(*row, job_, hash_) || action == ReceiptAction::Preflight) return unknown_result();
    if (!row->result) {
      if (!printing) return unknown_result();
      if (row->unread) return requisites_wanted(row->unread->document_number);  // settled: nothing is read again
      return settle(*row);
    }
    if (action == ReceiptAction::Ack) return clear(true);
    return finish(*row->result);
  }

 private:
  const Intent& intent() const { return job_.intent; }

  Outcome check() {
    auto sold = fiscal::sell_on_device(intent(), SaleRequest{SaleMode::Check, nullptr, {}, {}});
    if (!sold) return settled(sold.error());
    return std::optional<Receipt>();
  }

  Outcome clear(bool row_exists) {
    if (auto deleted = fiscal::delete_device_receipt(journal_, intent().operation_id); !deleted)
      return fail(Failed{std::move(deleted).error(), row_exists});
    return std::optional<Receipt>();
  }

  // No row: the driver calls back at the boundary, and the row written there precedes
  // anything the register does.
  Outcome print_new() {
    std::optional<Record> journaled;  // the row as written, and marked once the service is done
    SaleRequest request;
    request.mode = SaleMode::Print;
    request.before_first_document = [&](const DocumentStart& start) -> Result<void, std::string> {
      platform::fault_point(platform::fault_name::sale_before_journal);
      Record record;
      record.operation = intent().operation_id;
      record.client = intent().client_id;
      record.user = intent().user_id;
      record.warehouse = intent().warehouse_id;
      record.hash = hash_;
      record.storage_serial = start.storage_serial;
      record.last_document = start.last_document;
      record.sent_at = platform::unix_now_secs();  // not answered until the service is done
      if (auto inserted = fiscal::insert_device_receipt(journal_, record); !inserted) return inserted;
      journaled = std::move(record);
      platform::fault_point(platform::fault_name::sale_journaled);
      return {};
    };
    bool never_sent = false;  // the command never left: the register got nothing
    request.document_finished = [&](fiscal::CommandEnd end) -> Result<void, std::string> {
      auto marked = fiscal::mark_device_receipt_answered(journal_, intent().operation_id);
      if (!marked) return marked;
      if (journaled) journaled->answered = true;
      never_sent = end == fiscal::CommandEnd::NeverSent;
      return {};
    };
    auto sold = fiscal::sell_on_device(intent(), request);
    // A command that never left ends the job as the connection failure it is. Its row stays,
    // with no wait: the next job reads the register before it prints, so that the journal still
    // stands between the sale and a second receipt should "never left" ever be wrong.
    if (!sold)
      return ended_without_receipt(journaled, Failed{std::move(sold).error(), journaled.has_value() && !never_sent});
    assert(journaled && "no document command is sent before the row is written");
    if (!*sold) return ended_without_receipt(journaled, unknown_result().error);
    return keep(**sold);
  }

  // A print that ended without the register's receipt. While the register's service may still
  // carry out its document command, the row waits, and the unknown result names the moment from
  // which the register may be read: the same row under the same rule as the next check of it, so
  // the cashier learns that moment at once and the check names it again to the second.
  Outcome ended_without_receipt(const std::optional<Record>& row, Failed failed) {
    if (!row) return fail(std::move(failed));
    auto until = settling_until(*row);
    if (!until) return fail(std::move(until).error());
    if (*until) return still_settling(**until);
    return fail(std::move(failed));
  }

  // The register's receipt checked and written into the row.
  Outcome keep(const Receipt& receipt) {
    if (auto checked = check_receipt_evidence(receipt, intent().config); !checked) return unsettled(checked.error());
    if (auto updated = fiscal::update_device_receipt(journal_, intent().operation_id, receipt); !updated)
      return unsettled(updated.error());
    platform::fault_point(platform::fault_name::sale_journal_updated);
    return std::optional<Receipt>(receipt);
  }

  // A row without a receipt: whatever ended the job that wrote it, the register tells what it
  // did, read without sending anything. Rows written before the boundary numbers were kept
  // cannot be settled so. A register reached through a service that may still carry out a
  // document command left without an answer is read only once the service has had its time,
  // and then twice, a little apart: a reading that decides anything must be seen twice alike.
  Outcome settle(const Record& row) {
    using Found = fiscal::Reconciliation::Outcome;
    if (!row.storage_serial || !row.last_document) return unknown_result();
    const DocumentStart recorded{*row.storage_serial, *row.last_document};
    auto until = settling_until(row);
    if (!until) return fail(std::move(until).error());
    if (*until) return still_settling(**until);  // nothing is sent, nothing is read
    const std::optional<fiscal::SettleWait> wait = settle_wait(row);
    auto found = fiscal::reconcile_on_device(intent(), recorded);
    if (!found) return unsettled(found.error());
    if (wait && found->outcome != Found::Unknown) {
      std::this_thread::sleep_for(wait->recheck);
      auto again = fiscal::reconcile_on_device(intent(), recorded);
      if (!again) return unsettled(again.error());
      if (*again != *found) return unknown_result();  // the service was still at work
    }
    switch (found->outcome) {
      case Found::NothingRegistered:
        if (auto deleted = fiscal::delete_device_receipt(journal_, intent().operation_id); !deleted)
          return unsettled(deleted.error());
        return print_new();
      case Found::Registered:
        return keep(*found->receipt);
      case Found::RegisteredUnread:
        return note_unread(found->document_number);
      case Found::Unknown:
        break;
    }
    return unknown_result();
  }

  // The receipt exists and is this sale's; the row keeps its number and the time of the reading
  // and waits for the cashier to type what only the paper shows.
  Outcome note_unread(std::uint64_t document) {
    const fiscal::UnreadDocument unread{document, platform::unix_now_secs()};
    if (auto noted = fiscal::note_device_receipt_unread(journal_, intent().operation_id, unread); !noted)
      return unsettled(noted.error());
    platform::fault_point(platform::fault_name::sale_unread_noted);
    return requisites_wanted(document);
  }

  // The requisites the cashier typed complete one receipt only: the one this operation's row
  // waits for. Anything else refuses them, and they never make the register print or read.
  // Values that fail the evidence's checks leave the row waiting as it was.
  Outcome complete_unread(const std::optional<Record>& row) {
    const bool resuming = job_.action == ReceiptAction::Resume;
    if (!resuming || !row || !matches(*row, job_, hash_) || row->result || !row->unread || !row->storage_serial)
      return unknown_result();
    const PrintedRequisites& typed = *job_.requisites;
    Receipt receipt;
    receipt.fiscal = {intent().config.serial, *row->storage_serial, row->unread->document_number, typed.fiscal_sign,
                      typed.shift_number};
    receipt.occurred_at = row->unread->read_at;
    receipt.printed = true;  // the cashier holds the paper
    if (!check_receipt_evidence(receipt, intent().config)) return requisites_wanted(row->unread->document_number);
    return keep(receipt);
  }

  // What a row waits for before the register's reading may settle it: only a document command
  // the service was not known to be done with, on a register whose service may still carry it
  // out, has a wait.
  std::optional<fiscal::SettleWait> settle_wait(const Record& row) const {
    if (row.answered) return std::nullopt;
    return fiscal::unanswered_settle_wait(intent().config.kind);
  }

  // The first second at which the register may be read, while that is still to come; none when
  // the row has no wait or its wait is over.
  Result<std::optional<std::uint64_t>, Failed> settling_until(const Record& row) {
    const std::optional<fiscal::SettleWait> wait = settle_wait(row);
    if (!wait) return std::optional<std::uint64_t>();
    const std::uint64_t now = platform::unix_now_secs();
    // A clock that cannot be read proves no wait, and names no moment either.
    if (now > kMaxOccurredAt) return unknown_result();
    auto readable = readable_from(row, wait->settle, now);
    if (!readable) return fail(std::move(readable).error());
    if (now >= *readable) return std::optional<std::uint64_t>();
    return std::optional<std::uint64_t>(*readable);
  }

  // The first second at which the register may be read: the settle time after the row's
  // document command went out, in whole seconds rounded up, and strictly past it (two readings
  // a second apart may be only moments apart). A row without its sending time (an earlier
  // version's), or with one the clock has since gone back past, gets the present time, so that
  // the wait counts from a moment known not to be early.
  Result<std::uint64_t, Failed> readable_from(const Record& row, std::chrono::milliseconds settle, std::uint64_t now) {
    std::uint64_t sent = row.sent_at.value_or(now);
    if (!row.sent_at || sent > now) {
      if (auto stamped = fiscal::restamp_device_receipt_sent(journal_, row.operation, now); !stamped)
        return fail(Failed{std::move(stamped).error(), true});
      sent = now;
    }
    const auto whole = static_cast<std::uint64_t>(std::chrono::ceil<std::chrono::seconds>(settle).count());
    return sent + whole + 1;
  }

  // A row with the register's receipt: it is the answer, once its paper is out.
  Outcome finish(const Receipt& journaled) {
    if (auto checked = check_receipt_evidence(journaled, intent().config); !checked) return unsettled(checked.error());
    if (journaled.printed) return std::optional<Receipt>(journaled);
    auto sold = fiscal::sell_on_device(intent(), SaleRequest{SaleMode::Continue, &journaled, {}, {}});
    if (!sold) return unsettled(sold.error());
    if (!*sold) return unknown_result();
    Receipt continued = std::move(**sold);
    continued.occurred_at = journaled.occurred_at;  // the receipt keeps the time it was first read
    if (!fiscal_evidence_eq(continued.fiscal, journaled.fiscal)) return unknown_result();
    if (auto updated = fiscal::update_device_receipt(journal_, intent().operation_id, continued); !updated)
      return unsettled(updated.error());
    return std::optional<Receipt>(std::move(continued));
  }

  DeviceJournal& journal_;
  const ReceiptJob& job_;
  std::string hash_;
};

// Steps up to the journal's release. The journal, the lock and the job (with its password)
// are released when this returns, before the reply is written.
Outcome run_job() {
  auto request = platform::read_child_request(platform::child_request_cap(ChildKind::ReceiptJob));
  if (!request || request->size() > platform::child_request_cap(ChildKind::ReceiptJob))
    return settled(text::register_no_valid_answer);
  auto job = json::from_json_bytes<ReceiptJob>(request->view());
  *request = Secret();  // the request's bytes are wiped whether or not they read
  if (!job) return settled(text::unsupported_format);

  const Intent& intent = job->intent;
  if (auto valid = validate_checkout_intent(intent); !valid) return settled(valid.error());
  if (intent.config.kind == fiscal::FiscalKind::Evotor || intent.config.kind == fiscal::FiscalKind::Shtrih)
    return settled(text::fiscal_sale_driver_unavailable);

  auto journal = fiscal::open_device_journal(intent.config);
  if (!journal) return settled(journal.error());
  // From here on, a journal that cannot be read may hold anything.
  auto command = fiscal::pending_device_command(*journal);
  if (!command) return unsettled(command.error());
  if (*command) return unknown_result();
  const auto encoded = encode_intent(intent);
  if (!encoded) return settled(text::unsupported_format);
  auto row = fiscal::load_device_receipt(*journal);
  if (!row) return unsettled(row.error());
  return ReceiptChild(*journal, *job, platform::sha256_hex(*encoded)).run(*row);
}

// The few refusals that have a kind of their own, by their exact text; every other failure is
// an unknown result when it leaves the register's operation unsettled, else a connection
// failure.
ProblemKind problem_of(const Failed& failed) {
  struct Kind {
    std::string_view text;
    ProblemKind problem;
  };
  static constexpr Kind kKinds[] = {
      {text::open_shift_before_payment, ProblemKind::OpenShift},
      {text::viki_open_shift, ProblemKind::OpenShift},
      {text::register_inn_mismatch, ProblemKind::Organization},
      {text::viki_inn_mismatch, ProblemKind::Organization},
      {text::viki_vat_unsupported, ProblemKind::Tax},
      {text::register_document_open, ProblemKind::OpenDocument},
      {text::viki_open_document, ProblemKind::OpenDocument},
      {text::register_busy, ProblemKind::Busy},
  };
  if (failed.requisites_for) return ProblemKind::Requisites;
  for (const Kind& kind : kKinds)
    if (failed.text == kind.text) return kind.problem;
  return failed.unsettled ? ProblemKind::Unknown : ProblemKind::Connection;
}

ReceiptReply reply_of(Outcome outcome) {
  if (!outcome) {
    const Failed& failed = outcome.error();
    return ReceiptReply{problem_of(failed), std::nullopt, false, failed.requisites_for, failed.readable_from};
  }
  return ReceiptReply{std::nullopt, std::move(*outcome), true, std::nullopt, std::nullopt};
}

}  // namespace

void receipt_job_child_main() {
  // A parent that has gone must not end us before the journal is written, and a hung driver
  // must not hold the journal's lock for ever: the child ends itself a little after the
  // parent's deadline, whether or not the parent is still there.
  platform::ignore_broken_pipe();
  auto watchdog = platform::ProcessWatchdog::arm(*platform::child_watchdog(ChildKind::ReceiptJob));
  const ReceiptReply reply = watchdog ? reply_of(run_job()) : reply_of(settled(text::register_no_valid_answer));
  platform::StdoutSink out;
  (void)json::write_json_to(out, reply);  // a failed write ends the work silently
}

}  // namespace brovik::checkout
