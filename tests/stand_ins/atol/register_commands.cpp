/*
 * Carries out each register command against a Session and, for most commands, a loaded Register.
 * run_command handles Close, ApplySettings and Open on the session alone and refuses everything
 * else until the connection is open. It then hands off to one function per command, which reads
 * its inputs from `s.in`, checks them before the register's state, changes the Register, sets
 * `*changed` so the caller saves it, and leaves results in `s.out`. Every new fiscal document goes
 * through add_document, which numbers, signs and appends it.
 */
#include "register_commands.hpp"

#include <cmath>
#include <limits>

#include "fiscal/atol_abi.h"
#include "wide_text.hpp"

namespace atol_stand_in {

namespace {

// shift_report and open_receipt refuse once the counter reaches the largest 32-bit unsigned value,
// before add_document increments it again.
constexpr std::uint64_t kLastDocumentNumber = std::numeric_limits<std::uint32_t>::max();

// Every refusal returns result -1, with the reason kept for the log.
Outcome refuse(std::string why) { return {-1, std::move(why)}; }

// Text that is not valid UTF-8 becomes a single replacement character instead of failing the
// command.
std::wstring wide(const std::string& utf8) { return from_utf8(utf8).value_or(L"\uFFFD"); }

// The register's fiscal sign of a document: up to ten digits, never 0.
std::string fiscal_sign(const std::string& fn_serial, std::uint64_t number) {
  // A 32-bit hash of "serial:number" has at most ten decimal digits. A hash of 0 is reported as 1
  // to keep the sign non-zero.
  std::uint32_t hash = 2166136261u;
  for (char c : fn_serial + ":" + std::to_string(number)) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return std::to_string(hash == 0 ? 1 : hash);
}

// Reads one parameter set before the command. Nothing, with `why` filled, when it is not set
// or was set with another setter than the parameter's type.
template <class T>
const T* input(const Session& s, int param, std::string* why) {
  // The Value variant fixes the type at set time, so a parameter stored as unsigned and asked for
  // as double gives null with the "wrong type" reason.
  auto it = s.in.find(param);
  if (it == s.in.end()) {
    *why = "parameter " + std::to_string(param) + " is not set";
    return nullptr;
  }
  const T* value = std::get_if<T>(&it->second);
  if (value == nullptr) *why = "parameter " + std::to_string(param) + " was set with the wrong type";
  return value;
}

// An empty string passes, so callers check the length separately.
bool all_digits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool known_tax_system(unsigned code) {
  return code == ATOL_TAX_GENERAL || code == ATOL_TAX_SIMPLIFIED_INCOME || code == ATOL_TAX_SIMPLIFIED_PROFIT ||
         code == ATOL_TAX_AGRICULTURAL || code == ATOL_TAX_PATENT;
}

bool known_vat(unsigned code) {
  return code == ATOL_VAT_TEN || code == ATOL_VAT_ZERO || code == ATOL_VAT_NONE || code == ATOL_VAT_FIVE ||
         code == ATOL_VAT_SEVEN || code == ATOL_VAT_TWENTY_TWO;
}

// Makes the next document; `printed` is false when the paper ran out, and then the
// register reports the command failed although the document exists in the fiscal storage.
Outcome add_document(Register& reg, Document doc, Cashier cashier, std::uint64_t now) {
  // The counter is pre-incremented, so a register starting at 0 makes document 1. Without paper
  // the document is still appended with printed false, and the command reports -1.
  doc.number = ++reg.document_number;
  doc.shift = reg.shift_number;
  doc.fiscal_sign = fiscal_sign(reg.fn_serial, doc.number);
  doc.printed = reg.paper;
  doc.at = now;
  doc.cashier = std::move(cashier);
  reg.documents.push_back(std::move(doc));
  return reg.paper ? Outcome{} : refuse("out of paper: the document is made but not printed");
}

void leave_open_receipt_type(Session& s, const Register& reg) {
  // With no receipt open, ATOL_RECEIPT_NONE is left in the receipt type.
  s.out[ATOL_PARAM_RECEIPT_TYPE] = reg.open_receipt ? reg.open_receipt->type : unsigned{ATOL_RECEIPT_NONE};
}

Outcome query_status(Session& s, const Register& reg, std::uint64_t now) {
  std::string why;
  const unsigned* type = input<unsigned>(s, ATOL_PARAM_QUERY_TYPE, &why);
  if (type == nullptr) return refuse(why);
  if (*type != ATOL_QUERY_STATUS) return refuse("query type " + std::to_string(*type) + " is not known");
  s.out[ATOL_PARAM_SERIAL_NUMBER] = wide(reg.serial);
  // shift_state gives 0 when closed, 1 when open and 2 once 24 hours have passed since opening.
  s.out[ATOL_PARAM_SHIFT_STATE] = reg.shift_state(now);
  s.out[ATOL_PARAM_SHIFT_NUMBER] = static_cast<unsigned>(reg.shift_number);
  leave_open_receipt_type(s, reg);
  return {};
}

Outcome query_fn(Session& s, const Register& reg) {
  std::string why;
  const unsigned* type = input<unsigned>(s, ATOL_PARAM_FN_QUERY_TYPE, &why);
  if (type == nullptr) return refuse(why);
  switch (*type) {
    case ATOL_FN_QUERY_TAG_VALUE: {
      const unsigned* tag = input<unsigned>(s, ATOL_PARAM_TAG_NUMBER, &why);
      if (tag == nullptr) return refuse(why);
      if (*tag != ATOL_TAG_USER_INN) return refuse("tag " + std::to_string(*tag) + " is not kept");
      s.out[ATOL_PARAM_TAG_VALUE] = wide(reg.inn);
      leave_open_receipt_type(s, reg);
      return {};
    }
    case ATOL_FN_QUERY_FN_INFO:
      s.out[ATOL_PARAM_SERIAL_NUMBER] = wide(reg.fn_serial);
      leave_open_receipt_type(s, reg);
      return {};
    case ATOL_FN_QUERY_LAST_DOCUMENT:
      s.out[ATOL_PARAM_DOCUMENT_NUMBER] = static_cast<unsigned>(reg.document_number);
      leave_open_receipt_type(s, reg);
      return {};
    case ATOL_FN_QUERY_LAST_RECEIPT: {
      // For this query the receipt type left is that of the last receipt, not of the open one. The
      // sum is in major units, e.g. 12345 minor becomes 123.45.
      const Document* last = reg.last_receipt();
      if (last == nullptr) return refuse("the fiscal storage holds no receipt");
      s.out[ATOL_PARAM_DOCUMENT_NUMBER] = static_cast<unsigned>(last->number);
      s.out[ATOL_PARAM_RECEIPT_TYPE] = last->receipt->type;
      s.out[ATOL_PARAM_RECEIPT_SUM] = static_cast<double>(last->total_minor) / 100.0;
      s.out[ATOL_PARAM_FISCAL_SIGN] = wide(last->fiscal_sign);
      return {};
    }
    default:
      return refuse("fiscal storage query type " + std::to_string(*type) + " is not known");
  }
}

// The cashier is kept in the session, not in the register, so it reaches only documents made later
// through this handle.
Outcome operator_login(Session& s) {
  std::string why;
  const std::wstring* name = input<std::wstring>(s, ATOL_PARAM_CASHIER_NAME, &why);
  if (name == nullptr) return refuse(why);
  Cashier cashier;
  auto utf8_name = to_utf8(*name);
  if (!utf8_name) return refuse("the cashier's name is not text");
  cashier.name = *utf8_name;
  if (s.in.count(ATOL_PARAM_CASHIER_INN) != 0) {
    const std::wstring* inn = input<std::wstring>(s, ATOL_PARAM_CASHIER_INN, &why);
    if (inn == nullptr) return refuse(why);
    // INN text that is not valid UTF-8 becomes empty and then fails the 12-digit check.
    cashier.inn = to_utf8(*inn).value_or("");
    if (cashier.inn.size() != 12 || !all_digits(cashier.inn)) return refuse("the cashier's INN is not 12 digits");
  }
  s.cashier = std::move(cashier);
  return {};
}

// Opening and closing the shift each make a report document, which needs a free number.
Outcome shift_report(Session& s, Register& reg, std::uint64_t now, bool* changed, bool open) {
  // Opening raises the shift number and records its start, while closing leaves the number.
  // `*changed` is set before add_document, so a report made without paper is still saved even
  // though -1 is returned.
  if (reg.document_number >= kLastDocumentNumber) return refuse("the fiscal storage is full");
  reg.shift_open = open;
  if (open) {
    reg.shift_number += 1;
    reg.shift_opened_at = now;
  }
  *changed = true;
  Document doc;
  doc.kind = open ? "open_shift" : "close_shift";
  // With no login, the report carries an empty Cashier.
  return add_document(reg, std::move(doc), s.cashier.value_or(Cashier{}), now);
}

Outcome open_shift(Session& s, Register& reg, std::uint64_t now, bool* changed) {
  if (reg.shift_open) return refuse("the shift is already open");
  return shift_report(s, reg, now, changed, true);
}

Outcome close_shift(Session& s, Register& reg, std::uint64_t now, bool* changed) {
  std::string why;
  const unsigned* type = input<unsigned>(s, ATOL_PARAM_REPORT_TYPE, &why);
  if (type == nullptr) return refuse(why);
  if (*type != ATOL_REPORT_CLOSE_SHIFT) return refuse("report type " + std::to_string(*type) + " is not known");
  // An expired shift is still open here, so it can be closed.
  if (!reg.shift_open) return refuse("the shift is closed");
  if (reg.open_receipt) return refuse("a receipt is open");
  return shift_report(s, reg, now, changed, false);
}

Outcome open_receipt(Session& s, Register& reg, std::uint64_t now, bool* changed) {
  std::string why;
  const unsigned* type = input<unsigned>(s, ATOL_PARAM_RECEIPT_TYPE, &why);
  if (type == nullptr) return refuse(why);
  if (*type != ATOL_RECEIPT_SELL) return refuse("receipt type " + std::to_string(*type) + " is not supported");
  const unsigned* tax = input<unsigned>(s, ATOL_PARAM_TAX_SYSTEM, &why);
  if (tax == nullptr) return refuse(why);
  if (!known_tax_system(*tax)) return refuse("tax system " + std::to_string(*tax) + " is not registered");
  bool electronic = false;
  if (s.in.count(ATOL_PARAM_ELECTRONIC) != 0) {
    const bool* flag = input<bool>(s, ATOL_PARAM_ELECTRONIC, &why);
    if (flag == nullptr) return refuse(why);
    electronic = *flag;
  }
  // All parameters are checked before the register's state, so a missing parameter is reported
  // even when a receipt is already open.
  if (reg.open_receipt) return refuse("a document is already open");
  unsigned shift = reg.shift_state(now);
  if (shift == ATOL_SHIFT_CLOSED) return refuse("the shift is closed");
  if (shift == ATOL_SHIFT_EXPIRED) return refuse("the shift has lasted 24 hours");
  // Opening makes no document yet, but the free number is checked now so a receipt is not started
  // that could never be closed.
  if (reg.document_number >= kLastDocumentNumber) return refuse("the fiscal storage is full");
  ReceiptBody& receipt = reg.open_receipt.emplace();
  receipt.type = *type;
  receipt.tax_system = *tax;
  receipt.electronic = electronic;
  receipt.cashier = s.cashier.value_or(Cashier{});
  *changed = true;
  return {};
}

Outcome registration(Session& s, Register& reg, bool* changed) {
  if (!reg.open_receipt) return refuse("no receipt is open");
  std::string why;
  // Each lookup runs only if the one before succeeded, so `why` names the first missing or
  // mistyped parameter and `method` is null whenever any is.
  const std::wstring* name = input<std::wstring>(s, ATOL_PARAM_ITEM_NAME, &why);
  const double* price = name ? input<double>(s, ATOL_PARAM_ITEM_PRICE, &why) : nullptr;
  const double* quantity = price ? input<double>(s, ATOL_PARAM_ITEM_QUANTITY, &why) : nullptr;
  const unsigned* vat = quantity ? input<unsigned>(s, ATOL_PARAM_ITEM_VAT_TYPE, &why) : nullptr;
  const unsigned* subject = vat ? input<unsigned>(s, ATOL_PARAM_TAG_1212, &why) : nullptr;
  const unsigned* method = subject ? input<unsigned>(s, ATOL_PARAM_TAG_1214, &why) : nullptr;
  if (method == nullptr) return refuse(why);
  auto utf8_name = to_utf8(*name);
  if (!utf8_name || utf8_name->empty()) return refuse("the item has no name");
  // A price of 0 is accepted, but the quantity must be above 0. Subject and method are stored
  // without checks.
  if (!std::isfinite(*price) || *price < 0) return refuse("the item's price is not a sum");
  if (!std::isfinite(*quantity) || *quantity <= 0) return refuse("the item's quantity is not positive");
  if (!known_vat(*vat)) return refuse("VAT type " + std::to_string(*vat) + " is not known");
  Item item;
  item.name = *utf8_name;
  item.price = *price;
  item.quantity = *quantity;
  item.vat = *vat;
  item.subject = *subject;
  item.method = *method;
  // Rounded to minor units, e.g. 19.99 × 3 gives 5997.
  item.sum_minor = std::llround(*price * *quantity * 100.0);
  reg.open_receipt->items.push_back(std::move(item));
  *changed = true;
  return {};
}

Outcome payment(Session& s, Register& reg, bool* changed) {
  if (!reg.open_receipt) return refuse("no receipt is open");
  std::string why;
  const unsigned* type = input<unsigned>(s, ATOL_PARAM_PAYMENT_TYPE, &why);
  const double* sum = type ? input<double>(s, ATOL_PARAM_PAYMENT_SUM, &why) : nullptr;
  if (sum == nullptr) return refuse(why);
  if (*type != ATOL_PAYMENT_CASH && *type != ATOL_PAYMENT_ELECTRONIC) {
    return refuse("payment type " + std::to_string(*type) + " is not known");
  }
  if (!std::isfinite(*sum) || *sum <= 0) return refuse("the payment is not a positive sum");
  // Stored in major units and rounded minor units, e.g. 150.5 gives 15050.
  reg.open_receipt->payments.push_back(Payment{*type, *sum, std::llround(*sum * 100.0)});
  *changed = true;
  return {};
}

Outcome close_receipt(Register& reg, std::uint64_t now, bool* changed) {
  if (!reg.open_receipt) return refuse("no receipt is open");
  const ReceiptBody& open = *reg.open_receipt;
  if (open.items.empty()) return refuse("the receipt has no item");
  // Cash may overpay, but non-cash payments may not exceed the total. With a total of 10000, cash
  // 5000 plus card 6000 passes, while card 11000 alone is refused.
  if (open.paid_minor() < open.total_minor()) return refuse("the payments do not cover the receipt");
  std::int64_t electronic = 0;
  for (const Payment& p : open.payments) electronic += p.type == ATOL_PAYMENT_CASH ? 0 : p.sum_minor;
  if (electronic > open.total_minor()) return refuse("electronic payments exceed the receipt");
  Document doc;
  doc.kind = "sale";
  doc.total_minor = open.total_minor();
  // The cashier is copied before the receipt is moved out of the register.
  Cashier cashier = open.cashier;
  doc.receipt = std::move(reg.open_receipt);
  // A moved-from std::optional stays engaged, so the reset is what actually closes the receipt. As
  // with shift reports, `*changed` is set first, so a sale made without paper is still saved as
  // closed.
  reg.open_receipt.reset();
  *changed = true;
  return add_document(reg, std::move(doc), std::move(cashier), now);
}

Outcome check_document_closed(Session& s, const Register& reg) {
  s.out[ATOL_PARAM_DOCUMENT_CLOSED] = !reg.open_receipt.has_value();
  // When there are no documents, the register reports printed as true.
  s.out[ATOL_PARAM_DOCUMENT_PRINTED] = reg.documents.empty() || reg.documents.back().printed;
  return {};
}

Outcome continue_print(Session& s, Register& reg, bool* changed) {
  // Only the newest document is retried. It is marked printed once the state's paper flag is true
  // again, otherwise -1 is returned with printed false.
  bool printed = reg.documents.empty() || reg.documents.back().printed;
  if (!printed && reg.paper) {
    reg.documents.back().printed = printed = true;
    *changed = true;
  }
  s.out[ATOL_PARAM_DOCUMENT_PRINTED] = printed;
  return printed ? Outcome{} : refuse("out of paper: the last document is still not printed");
}

Outcome open_connection(Session& s) {
  // Settings count only after ApplySettings has copied them into `applied`, and a setting never
  // set compares as empty text.
  auto setting = [&s](const wchar_t* name) {
    auto it = s.applied.find(name);
    return it == s.applied.end() ? std::wstring() : it->second;
  };
  if (setting(ATOL_SETTING_MODEL) != ATOL_SETTING_MODEL_VALUE || setting(ATOL_SETTING_PORT) != ATOL_SETTING_PORT_VALUE) {
    return refuse("no register answers with these Model and Port settings");
  }
  s.connected = true;
  return {};
}

}  // namespace

std::optional<Kind> param_kind(int param) {
  switch (param) {
    case ATOL_PARAM_QUERY_TYPE:
    case ATOL_PARAM_SHIFT_STATE:
    case ATOL_PARAM_SHIFT_NUMBER:
    case ATOL_PARAM_FN_QUERY_TYPE:
    case ATOL_PARAM_TAG_NUMBER:
    case ATOL_PARAM_DOCUMENT_NUMBER:
    case ATOL_PARAM_RECEIPT_TYPE:
    case ATOL_PARAM_REPORT_TYPE:
    case ATOL_PARAM_TAX_SYSTEM:
    case ATOL_PARAM_ITEM_VAT_TYPE:
    case ATOL_PARAM_TAG_1212:
    case ATOL_PARAM_TAG_1214:
    case ATOL_PARAM_PAYMENT_TYPE:
      return Kind::Int;
    case ATOL_PARAM_ELECTRONIC:
    case ATOL_PARAM_DOCUMENT_CLOSED:
    case ATOL_PARAM_DOCUMENT_PRINTED:
      return Kind::Bool;
    case ATOL_PARAM_ITEM_PRICE:
    case ATOL_PARAM_ITEM_QUANTITY:
    case ATOL_PARAM_PAYMENT_SUM:
    case ATOL_PARAM_RECEIPT_SUM:
      return Kind::Double;
    case ATOL_PARAM_SERIAL_NUMBER:
    case ATOL_PARAM_TAG_VALUE:
    case ATOL_PARAM_ITEM_NAME:
    case ATOL_PARAM_FISCAL_SIGN:
    case ATOL_PARAM_CASHIER_NAME:
    case ATOL_PARAM_CASHIER_INN:
      return Kind::Text;
    default:
      return std::nullopt;
  }
}

// For these commands run_command never dereferences `reg`, so the caller may pass null.
bool needs_register(Command command) {
  switch (command) {
    case Command::Close:
    case Command::ApplySettings:
    case Command::Open:
    case Command::OperatorLogin:
      return false;
    default:
      return true;
  }
}

// 0 stands for no selecting parameter. A query type set with a non-integer setter selects nothing,
// and type 5 makes the knob key "name:5".
std::optional<long> command_selector(Command command, const Session& session) {
  int param = command == Command::QueryData ? ATOL_PARAM_QUERY_TYPE
              : command == Command::FnQueryData ? ATOL_PARAM_FN_QUERY_TYPE
                                                : 0;
  auto it = session.in.find(param);
  if (param == 0 || it == session.in.end() || !std::holds_alternative<unsigned>(it->second)) return std::nullopt;
  return static_cast<long>(std::get<unsigned>(it->second));
}

Outcome run_command(Command command, Session& s, Register* reg, std::uint64_t now, bool* changed) {
  *changed = false;
  switch (command) {
    case Command::Close:
      s.connected = false;
      return {};
    case Command::ApplySettings:
      for (auto& [name, value] : s.settings) s.applied[name] = value;
      s.settings.clear();
      return {};
    case Command::Open:
      return open_connection(s);
    default:
      break;
  }
  // Every command past this point, OperatorLogin included, needs an open connection.
  if (!s.connected) return refuse("the connection is not open");
  switch (command) {
    case Command::QueryData:
      return query_status(s, *reg, now);
    case Command::FnQueryData:
      return query_fn(s, *reg);
    case Command::OperatorLogin:
      return operator_login(s);
    case Command::OpenShift:
      return open_shift(s, *reg, now, changed);
    case Command::Report:
      return close_shift(s, *reg, now, changed);
    case Command::OpenReceipt:
      return open_receipt(s, *reg, now, changed);
    case Command::Registration:
      return registration(s, *reg, changed);
    case Command::Payment:
      return payment(s, *reg, changed);
    case Command::CloseReceipt:
      return close_receipt(*reg, now, changed);
    case Command::CheckDocumentClosed:
      return check_document_closed(s, *reg);
    case Command::ContinuePrint:
      return continue_print(s, *reg, changed);
    default:
      return refuse("not a register command");
  }
}

}  // namespace atol_stand_in
