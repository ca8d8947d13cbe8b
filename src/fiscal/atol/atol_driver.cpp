#include "fiscal/atol/atol_driver.hpp"

#include <cmath>

#include "base/texts.hpp"
#include "fiscal/atol_abi.h"
#include "fiscal/texts.hpp"
#include "model/texts.hpp"
#include "platform/clock.hpp"
#include "platform/test_seams.hpp"

namespace brovik::fiscal {
namespace {

using checkout::Receipt;

Failure<std::string> atol_failure(std::string_view text) { return fail(std::string(text)); }

// The exports a sale or a reconciliation needs beyond those of every connection, looked up
// before anything is sent, so that a library lacking one cannot leave a receipt half made.
bool has_sale_exports(const FptrLibrary& library) {
  return library.has_exports({ATOL_EXPORT_OPEN_RECEIPT, ATOL_EXPORT_REGISTRATION, ATOL_EXPORT_PAYMENT,
                              ATOL_EXPORT_CLOSE_RECEIPT, ATOL_EXPORT_CHECK_DOCUMENT_CLOSED,
                              ATOL_EXPORT_CONTINUE_PRINT, ATOL_EXPORT_FN_QUERY_DATA, ATOL_EXPORT_SET_PARAM_DOUBLE,
                              ATOL_EXPORT_GET_PARAM_DOUBLE, ATOL_EXPORT_GET_PARAM_BOOL, ATOL_EXPORT_SET_PARAM_BOOL});
}

ShiftState shift_state(unsigned code) {
  switch (code) {
    case ATOL_SHIFT_CLOSED: return ShiftState::Closed;
    case ATOL_SHIFT_OPENED: return ShiftState::Open;
    case ATOL_SHIFT_EXPIRED: return ShiftState::Expired;
    default: return ShiftState::Unknown;
  }
}

unsigned tax_code(checkout::TaxSystem system) {
  switch (system) {
    case checkout::TaxSystem::General: return ATOL_TAX_GENERAL;
    case checkout::TaxSystem::SimplifiedIncome: return ATOL_TAX_SIMPLIFIED_INCOME;
    case checkout::TaxSystem::SimplifiedProfit: return ATOL_TAX_SIMPLIFIED_PROFIT;
    case checkout::TaxSystem::Agricultural: return ATOL_TAX_AGRICULTURAL;
    case checkout::TaxSystem::Patent: return ATOL_TAX_PATENT;
  }
  return 0;
}

unsigned vat_code(checkout::VatRate vat) {
  switch (vat) {
    case checkout::VatRate::None: return ATOL_VAT_NONE;
    case checkout::VatRate::Zero: return ATOL_VAT_ZERO;
    case checkout::VatRate::Ten: return ATOL_VAT_TEN;
    case checkout::VatRate::TwentyTwo: return ATOL_VAT_TWENTY_TWO;
    case checkout::VatRate::Five: return ATOL_VAT_FIVE;
    case checkout::VatRate::Seven: return ATOL_VAT_SEVEN;
  }
  return 0;
}

double roubles(std::int64_t minor) { return static_cast<double>(minor) / 100.0; }

// A fiscal-storage query; what it leaves is read afterwards.
AtolResult<void> fn_query(FptrLibrary& library, unsigned type) {
  library.set_int(ATOL_PARAM_FN_QUERY_TYPE, type);
  return library.call(ATOL_EXPORT_FN_QUERY_DATA);
}

AtolResult<void> cashier_login(FptrLibrary& library, const Config& config) {
  library.set_text(ATOL_PARAM_CASHIER_NAME, config.cashier);
  if (!config.cashier_inn.empty()) library.set_text(ATOL_PARAM_CASHIER_INN, config.cashier_inn);
  return library.call(ATOL_EXPORT_OPERATOR_LOGIN);
}

// What the register shows before anything is decided: the shift, the fiscal storage, whether
// a document is open.
struct AtolBefore {
  ShiftState shift = ShiftState::Unknown;
  unsigned shift_number = 0;
  DocumentStart start;
  unsigned open_receipt_type = ATOL_RECEIPT_NONE;
};

AtolResult<AtolBefore> read_shift(FptrLibrary& library, const Config& config) {
  auto state = atol_status(library, config.serial);
  if (!state) return fail(std::move(state).error());
  auto number = library.get_int(ATOL_PARAM_SHIFT_NUMBER);  // left by the status query
  if (!number) return fail(std::move(number).error());
  AtolBefore before;
  before.shift = state->shift;
  before.shift_number = *number;
  return before;
}

AtolResult<void> read_storage(FptrLibrary& library, AtolBefore& before) {
  if (auto done = fn_query(library, ATOL_FN_QUERY_FN_INFO); !done) return done;
  auto storage = library.get_text(ATOL_PARAM_SERIAL_NUMBER);
  if (!storage) return fail(std::move(storage).error());
  before.start.storage_serial = std::move(*storage);
  if (auto done = fn_query(library, ATOL_FN_QUERY_LAST_DOCUMENT); !done) return done;
  auto last = library.get_int(ATOL_PARAM_DOCUMENT_NUMBER);
  if (!last) return fail(std::move(last).error());
  before.start.last_document = *last;
  // The last-document query also leaves the type of the receipt open on the register, 0 for none.
  auto open = library.get_int(ATOL_PARAM_RECEIPT_TYPE);
  if (!open) return fail(std::move(open).error());
  before.open_receipt_type = *open;
  return {};
}

// Everything a sale reads first, in the register's order: the shift open, its number, the
// registration's INN, the fiscal storage.
AtolResult<AtolBefore> read_before_sale(FptrLibrary& library, const Intent& intent) {
  auto before = read_shift(library, intent.config);
  if (!before) return before;
  if (before->shift != ShiftState::Open) return atol_failure(text::open_shift_before_payment);
  if (before->shift_number == 0) return atol_failure(text::register_no_valid_answer);
  library.set_int(ATOL_PARAM_FN_QUERY_TYPE, ATOL_FN_QUERY_TAG_VALUE);
  library.set_int(ATOL_PARAM_TAG_NUMBER, ATOL_TAG_USER_INN);
  if (auto done = library.call(ATOL_EXPORT_FN_QUERY_DATA); !done) return fail(std::move(done).error());
  auto inn = library.get_text(ATOL_PARAM_TAG_VALUE);
  if (!inn) return fail(std::move(inn).error());
  if (*inn != intent.seller_inn) return atol_failure(text::register_inn_mismatch);
  if (auto done = read_storage(library, *before); !done) return fail(std::move(done).error());
  return before;
}

// The document commands of a new receipt, after the boundary. A failure leaves the receipt
// open on the register: the driver never cancels a document.
AtolResult<void> make_receipt(FptrLibrary& library, const Intent& intent) {
  library.set_int(ATOL_PARAM_TAX_SYSTEM, tax_code(*intent.settings.system));
  library.set_bool(ATOL_PARAM_ELECTRONIC, false);
  library.set_int(ATOL_PARAM_RECEIPT_TYPE, ATOL_RECEIPT_SELL);
  if (auto done = library.call(ATOL_EXPORT_OPEN_RECEIPT); !done) return done;
  platform::fault_point(platform::fault_name::sale_document_command);
  const unsigned vat = vat_code(*intent.settings.vat);
  for (const CartLine& line : intent.draft.lines) {
    library.set_text(ATOL_PARAM_ITEM_NAME, line.product.name);
    library.set_double(ATOL_PARAM_ITEM_PRICE, roubles(*line.product.reference_price_minor));
    library.set_double(ATOL_PARAM_ITEM_QUANTITY, static_cast<double>(line.quantity));
    library.set_int(ATOL_PARAM_ITEM_VAT_TYPE, vat);
    library.set_int(ATOL_PARAM_TAG_1212, ATOL_SUBJECT_COMMODITY);
    library.set_int(ATOL_PARAM_TAG_1214, ATOL_METHOD_FULL_PAYMENT);
    if (auto done = library.call(ATOL_EXPORT_REGISTRATION); !done) return done;
    platform::fault_point(platform::fault_name::sale_document_command);
  }
  // The payment is the receipt's total; the cash handed over is not the register's business.
  library.set_int(ATOL_PARAM_PAYMENT_TYPE, static_cast<unsigned>(intent.tender));
  library.set_double(ATOL_PARAM_PAYMENT_SUM, roubles(intent.total_minor));
  if (auto done = library.call(ATOL_EXPORT_PAYMENT); !done) return done;
  platform::fault_point(platform::fault_name::sale_document_command);
  // Whether the receipt was closed (and made) is for the check below alone to say: the
  // command fails, for one, when the paper runs out after the document is made.
  if (auto done = library.call_ignoring_result(ATOL_EXPORT_CLOSE_RECEIPT); !done) return done;
  platform::fault_point(platform::fault_name::sale_document_command);
  if (auto done = library.call(ATOL_EXPORT_CHECK_DOCUMENT_CLOSED); !done) return done;
  auto closed = library.get_bool(ATOL_PARAM_DOCUMENT_CLOSED);
  if (!closed) return fail(std::move(closed).error());
  if (!*closed) return atol_failure(text::register_result_unknown);
  return {};
}

// The last receipt the fiscal storage keeps, which must be this sale: the number `expected`
// (when given), a sale, the intent's total. Read-only.
AtolResult<Receipt> read_last_receipt(FptrLibrary& library, const Intent& intent, const AtolBefore& before,
                                      std::optional<std::uint64_t> expected, bool printed) {
  if (auto done = fn_query(library, ATOL_FN_QUERY_LAST_RECEIPT); !done) return fail(std::move(done).error());
  auto number = library.get_int(ATOL_PARAM_DOCUMENT_NUMBER);
  if (!number) return fail(std::move(number).error());
  if (expected && *number != *expected) return atol_failure(text::register_result_unknown);
  auto type = library.get_int(ATOL_PARAM_RECEIPT_TYPE);
  if (!type) return fail(std::move(type).error());
  if (*type != ATOL_RECEIPT_SELL) return atol_failure(text::register_result_unknown);
  auto sum = library.get_double(ATOL_PARAM_RECEIPT_SUM);
  if (!sum) return fail(std::move(sum).error());
  if (!std::isfinite(*sum) || std::fabs(*sum * 100.0 - static_cast<double>(intent.total_minor)) > 0.001)
    return atol_failure(text::register_result_unknown);
  auto sign = library.get_text(ATOL_PARAM_FISCAL_SIGN);
  if (!sign) return fail(std::move(sign).error());

  Receipt receipt;
  receipt.fiscal = {intent.config.serial, before.start.storage_serial, *number, std::move(*sign), before.shift_number};
  receipt.occurred_at = platform::unix_now_secs();
  receipt.printed = printed;
  if (auto checked = check_receipt_evidence(receipt, intent.config); !checked) return fail(std::move(checked).error());
  return receipt;
}

SaleResult print(FptrLibrary& library, const Intent& intent, const AtolBefore& before, const SaleRequest& request) {
  // Everything that needs nothing from the new document is settled before the boundary.
  if (before.open_receipt_type != ATOL_RECEIPT_NONE) return atol_failure(text::register_document_open);
  if (auto checked = check_before_document(intent, before.start, platform::unix_now_secs()); !checked)
    return fail(std::move(checked).error());
  if (auto login = cashier_login(library, intent.config); !login) return fail(std::move(login).error());
  if (auto journaled = request.before_first_document(before.start); !journaled)
    return fail(std::move(journaled).error());

  if (auto made = make_receipt(library, intent); !made) return fail(std::move(made).error());
  auto printed = library.get_bool(ATOL_PARAM_DOCUMENT_PRINTED);  // left by the closed-document check
  if (!printed) return fail(std::move(printed).error());
  auto receipt = read_last_receipt(library, intent, before, before.start.last_document + 1, *printed);
  if (!receipt) return fail(std::move(receipt).error());
  return std::optional<Receipt>(std::move(*receipt));
}

SaleResult continue_printing(FptrLibrary& library, const Intent& intent, const AtolBefore& before,
                             const Receipt* journaled) {
  if (journaled == nullptr || journaled->fiscal.storage_serial != before.start.storage_serial ||
      journaled->fiscal.document_number != before.start.last_document)
    return atol_failure(text::register_result_unknown);
  if (auto done = library.call(ATOL_EXPORT_CHECK_DOCUMENT_CLOSED); !done) return fail(std::move(done).error());
  auto closed = library.get_bool(ATOL_PARAM_DOCUMENT_CLOSED);
  if (!closed) return fail(std::move(closed).error());
  if (!*closed) return atol_failure(text::register_result_unknown);
  auto printed = library.get_bool(ATOL_PARAM_DOCUMENT_PRINTED);
  if (!printed) return fail(std::move(printed).error());
  if (!*printed) {
    // It leaves the printed flag afresh once the rest of the document is out.
    if (auto done = library.call(ATOL_EXPORT_CONTINUE_PRINT); !done) return fail(std::move(done).error());
    printed = library.get_bool(ATOL_PARAM_DOCUMENT_PRINTED);
    if (!printed) return fail(std::move(printed).error());
  }
  auto receipt = read_last_receipt(library, intent, before, std::nullopt, *printed);
  if (!receipt) return fail(std::move(receipt).error());
  return std::optional<Receipt>(std::move(*receipt));
}

// Loaded, with the sale's exports, and connected.
AtolResult<FptrLibrary> connect_for_sale(const Config& config) {
  auto library = FptrLibrary::load(config.library);
  if (!library) return library;
  if (!has_sale_exports(*library)) return atol_failure(text::register_no_valid_answer);
  if (auto opened = atol_open_connection(*library); !opened) return fail(std::move(opened).error());
  return library;
}

}  // namespace

AtolResult<void> atol_open_connection(FptrLibrary& library) {
  library.set_setting(ATOL_SETTING_MODEL, ATOL_SETTING_MODEL_VALUE);
  library.set_setting(ATOL_SETTING_PORT, ATOL_SETTING_PORT_VALUE);
  if (auto applied = library.call(ATOL_EXPORT_APPLY_SINGLE_SETTINGS); !applied) return applied;
  return library.call(ATOL_EXPORT_OPEN);
}

AtolResult<State> atol_status(FptrLibrary& library, std::string_view serial) {
  library.set_int(ATOL_PARAM_QUERY_TYPE, ATOL_QUERY_STATUS);
  if (auto queried = library.call(ATOL_EXPORT_QUERY_DATA); !queried) return fail(std::move(queried).error());
  auto reported = library.get_text(ATOL_PARAM_SERIAL_NUMBER);
  if (!reported) return fail(std::move(reported).error());
  if (*reported != serial) return atol_failure(text::register_serial_mismatch);
  auto shift = library.get_int(ATOL_PARAM_SHIFT_STATE);
  if (!shift) return fail(std::move(shift).error());
  return State{std::move(*reported), shift_state(*shift), false};
}

ShiftResult atol_job(const FiscalJob& job, const JobBudget& budget, const BeforeShiftCommand& before_command) {
  auto library = FptrLibrary::load(job.config.library);
  if (!library) return refused(library.error());
  // A library without the shift exports must not get as far as a cashier login.
  if (!library->has_exports({ATOL_EXPORT_OPERATOR_LOGIN, ATOL_EXPORT_OPEN_SHIFT, ATOL_EXPORT_REPORT}))
    return refused(text::register_no_valid_answer);
  if (auto opened = atol_open_connection(*library); !opened) return refused(opened.error());
  const auto status = [&] { return atol_status(*library, job.config.serial); };
  return run_shift_job(job.operation, budget, status, before_command, [&]() -> Result<void, ShiftFailure> {
    // The login changes no shift; only the command after it does.
    if (auto login = cashier_login(*library, job.config); !login) return refused(login.error());
    if (job.operation == FiscalOperation::OpenShift) {
      if (auto done = library->call(ATOL_EXPORT_OPEN_SHIFT); !done) return unconfirmed(done.error());
      return {};
    }
    library->set_int(ATOL_PARAM_REPORT_TYPE, ATOL_REPORT_CLOSE_SHIFT);
    if (auto done = library->call(ATOL_EXPORT_REPORT); !done) return unconfirmed(done.error());
    return {};
  });
}

SaleResult atol_sale(const Intent& intent, const SaleRequest& request) {
  auto library = connect_for_sale(intent.config);
  if (!library) return fail(std::move(library).error());
  auto before = read_before_sale(*library, intent);
  if (!before) return fail(std::move(before).error());
  switch (request.mode) {
    case SaleMode::Check:
      if (before->open_receipt_type != ATOL_RECEIPT_NONE) return atol_failure(text::register_document_open);
      return std::optional<Receipt>();
    case SaleMode::Continue:
      return continue_printing(*library, intent, *before, request.journaled);
    case SaleMode::Print:
      return print(*library, intent, *before, request);
  }
  return atol_failure(text::register_no_valid_answer);
}

// Read as soon as the next job runs: the library's commands run inside the process that made
// them, so none outlives it (unanswered_settle_wait, sale.cpp, says when that would not hold).
Result<Reconciliation, std::string> atol_reconcile(const Intent& intent, const DocumentStart& recorded) {
  using Outcome = Reconciliation::Outcome;
  auto library = connect_for_sale(intent.config);
  if (!library) return fail(std::move(library).error());
  auto before = read_shift(*library, intent.config);
  if (!before) return fail(std::move(before).error());
  if (auto read = read_storage(*library, *before); !read) return fail(std::move(read).error());

  const DocumentStart& now = before->start;
  if (now.storage_serial != recorded.storage_serial || before->open_receipt_type != ATOL_RECEIPT_NONE)
    return Reconciliation{Outcome::Unknown, std::nullopt};
  if (now.last_document == recorded.last_document) return Reconciliation{Outcome::NothingRegistered, std::nullopt};
  // One document more, and it must be this sale's receipt, closed, in the shift still running
  // (a closed or reopened shift would have made documents of its own).
  const bool next_only = recorded.last_document < kMaxDocumentNumber && now.last_document == recorded.last_document + 1;
  const bool same_shift = (before->shift == ShiftState::Open || before->shift == ShiftState::Expired) &&
                          before->shift_number != 0;
  if (!next_only || !same_shift) return Reconciliation{Outcome::Unknown, std::nullopt};
  if (auto done = library->call(ATOL_EXPORT_CHECK_DOCUMENT_CLOSED); !done) return fail(std::move(done).error());
  auto closed = library->get_bool(ATOL_PARAM_DOCUMENT_CLOSED);
  if (!closed) return fail(std::move(closed).error());
  auto printed = library->get_bool(ATOL_PARAM_DOCUMENT_PRINTED);
  if (!printed) return fail(std::move(printed).error());
  if (!*closed) return Reconciliation{Outcome::Unknown, std::nullopt};
  auto receipt = read_last_receipt(*library, intent, *before, now.last_document, *printed);
  if (!receipt) {
    // Another document, or one that does not agree with the sale, is for a person to look at.
    if (receipt.error() == text::register_result_unknown) return Reconciliation{Outcome::Unknown, std::nullopt};
    return fail(std::move(receipt).error());
  }
  return Reconciliation{Outcome::Registered, std::move(*receipt)};
}

}  // namespace brovik::fiscal
