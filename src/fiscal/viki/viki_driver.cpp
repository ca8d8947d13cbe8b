#include "fiscal/viki/viki_driver.hpp"

#include <chrono>
#include <optional>

#include "base/texts.hpp"
#include "fiscal/device_http.hpp"
#include "fiscal/texts.hpp"
#include "model/json/json.hpp"
#include "model/texts.hpp"
#include "platform/clock.hpp"
#include "platform/test_seams.hpp"

namespace brovik::fiscal {
namespace {

using checkout::Receipt;
using json::JsonNumber;
using json::JsonValue;

Failure<std::string> viki_failure(std::string_view text) { return fail(std::string(text)); }

// The service accepts a purchase and may carry it out after its client has given up: a time-out
// or a dropped connection says nothing about what it will still do, and a reading that shows
// the last document unchanged proves nothing while it may hold the purchase. The service runs
// on this computer and a register makes a receipt within seconds; the client gives up after
// 25 s. A local service still holding an accepted purchase ten minutes (24 of those time-outs)
// later is not credible, whereas a cashier can wait that long for a sale the register may
// already have made: so an unanswered purchase is left to the service for ten minutes before
// the register is read to settle it.
constexpr std::chrono::minutes kUnansweredSettle{10};
// Then two readings this far apart must agree, so that a document the service was making
// right at the first one shows in the second.
constexpr std::chrono::seconds kSettleRecheck{3};

const JsonValue* member(const JsonValue& value, std::string_view key) {
  const auto* object = value.object();
  if (object == nullptr) return nullptr;
  const auto it = object->find(key);
  return it == object->end() ? nullptr : &it->second;
}

// A JSON integer of 0 or more, written without fraction or exponent.
std::optional<std::uint64_t> count(const JsonValue* value) {
  if (value == nullptr) return std::nullopt;
  const JsonNumber* n = value->number();
  if (n == nullptr || n->cls != JsonNumber::Class::Unsigned) return std::nullopt;
  return n->u;
}

const std::string* text_of(const JsonValue* value) { return value != nullptr ? value->string() : nullptr; }

JsonValue number(double value) { return JsonValue(JsonNumber{JsonNumber::Class::Float, 0, 0, value}); }
JsonValue number(std::uint64_t value) { return JsonValue(JsonNumber{JsonNumber::Class::Unsigned, value, 0, 0}); }

ShiftState shift_of(const JsonValue& reply) {
  const JsonValue* state = member(reply, "printer_state");
  const JsonValue* current = state != nullptr ? member(*state, "current_state") : nullptr;
  if (current == nullptr || current->object() == nullptr) return ShiftState::Unknown;
  const JsonValue* opened = member(*current, "shift_opened");
  const JsonValue* more24h = member(*current, "shift_more24h");
  if (opened == nullptr || more24h == nullptr || opened->boolean() == nullptr || more24h->boolean() == nullptr)
    return ShiftState::Unknown;
  const bool o = *opened->boolean();
  const bool m = *more24h->boolean();
  if (o) return m ? ShiftState::Expired : ShiftState::Open;
  return m ? ShiftState::Unknown : ShiftState::Closed;
}

std::optional<std::uint64_t> open_document_state(const JsonValue& reply) {
  const JsonValue* state = member(reply, "printer_state");
  return count(state != nullptr ? member(*state, "open_document_state") : nullptr);
}

std::string_view sno(checkout::TaxSystem system) {
  switch (system) {
    case checkout::TaxSystem::General: return "TOTAL";
    case checkout::TaxSystem::SimplifiedIncome: return "SIMPLIFIED_INCOME";
    case checkout::TaxSystem::SimplifiedProfit: return "SIMPLIFIED_INCOME_EXPENSE";
    case checkout::TaxSystem::Agricultural: return "SINGLE_AGRICULTURAL";
    case checkout::TaxSystem::Patent: return "PATENT";
  }
  return {};
}

// The protocol confirms three rates only.
std::optional<std::string_view> nds(checkout::VatRate vat) {
  switch (vat) {
    case checkout::VatRate::None: return "NDS_NO";
    case checkout::VatRate::Zero: return "NDS_0";
    case checkout::VatRate::Ten: return "NDS_10";
    case checkout::VatRate::TwentyTwo:
    case checkout::VatRate::Five:
    case checkout::VatRate::Seven: break;
  }
  return std::nullopt;
}

Result<JsonValue, std::string> query_values(platform::HttpClient& client, const Config& config) {
  JsonValue::Array names{"plant_number", "printer_state", "fs_number", "fs_last_doc_num", "inn"};
  return viki_request(client, config, "/values", JsonValue(JsonValue::Object{{"values", JsonValue(std::move(names))}}));
}

// What a sale reads first: the shift open, the registration's INN, the fiscal storage.
struct VikiBefore {
  DocumentStart start;
  std::uint64_t open_document_state = 0;
};

Result<VikiBefore, std::string> read_storage(const JsonValue& values) {
  const std::string* storage = text_of(member(values, "fs_number"));
  const auto last = count(member(values, "fs_last_doc_num"));
  const auto open = open_document_state(values);
  if (storage == nullptr || !last || !open) return viki_failure(text::register_no_valid_answer);
  return VikiBefore{{*storage, *last}, *open};
}

Result<VikiBefore, std::string> read_before_sale(const JsonValue& values, const Intent& intent) {
  auto state = parse_viki_status(values, intent.config.serial);
  if (!state) return fail(std::move(state).error());
  if (state->shift != ShiftState::Open) return viki_failure(text::viki_open_shift);
  const std::string* inn = text_of(member(values, "inn"));
  if (inn == nullptr || *inn != intent.seller_inn) return viki_failure(text::viki_inn_mismatch);
  return read_storage(values);
}

SaleResult confirm_journaled(const VikiBefore& before, const Receipt* journaled) {
  if (journaled == nullptr || journaled->fiscal.storage_serial != before.start.storage_serial ||
      before.open_document_state != 0 || journaled->fiscal.document_number != before.start.last_document)
    return viki_failure(text::register_result_unknown);
  return std::optional<Receipt>(Receipt{journaled->fiscal, journaled->occurred_at, true});
}

SaleResult print(platform::HttpClient& client, const Intent& intent, const VikiBefore& before, const SaleRequest& request) {
  if (auto checked = check_before_document(intent, before.start, platform::unix_now_secs()); !checked)
    return fail(std::move(checked).error());
  if (auto journaled = request.before_first_document(before.start); !journaled)
    return fail(std::move(journaled).error());

  Delivery delivery;
  auto reply = viki_request(client, intent.config, "/documents/purchase", viki_purchase_body(intent), &delivery);
  // An answer of any kind, or a purchase that never left this computer, means the service can do
  // nothing more with it: noted before anything else, so that a later job may read the register
  // at once.
  if ((delivery.answered || delivery.never_sent) && request.document_finished) {
    const CommandEnd end = delivery.answered ? CommandEnd::Answered : CommandEnd::NeverSent;
    if (auto noted = request.document_finished(end); !noted) return fail(std::move(noted).error());
  }
  platform::fault_point(platform::fault_name::sale_document_command);
  if (!reply) return fail(std::move(reply).error());
  const JsonValue* fiscal_data = member(*reply, "fiscal_data");
  const auto fd = count(fiscal_data != nullptr ? member(*fiscal_data, "fd") : nullptr);
  const std::string* fpd = fiscal_data != nullptr ? text_of(member(*fiscal_data, "fpd")) : nullptr;
  const auto shift = count(fiscal_data != nullptr ? member(*fiscal_data, "shift") : nullptr);
  if (!fd || fpd == nullptr || !shift || *fd != before.start.last_document + 1)
    return viki_failure(text::register_result_unknown);

  auto after = query_values(client, intent.config);
  if (!after) return fail(std::move(after).error());
  if (auto state = parse_viki_status(*after, intent.config.serial); !state) return fail(std::move(state).error());
  const std::string* storage = text_of(member(*after, "fs_number"));
  const auto last = count(member(*after, "fs_last_doc_num"));
  if (storage == nullptr || *storage != before.start.storage_serial || !last || *last != *fd)
    return viki_failure(text::register_result_unknown);

  Receipt receipt;
  receipt.fiscal = {intent.config.serial, before.start.storage_serial, *fd, *fpd, *shift};
  receipt.occurred_at = platform::unix_now_secs();
  receipt.printed = open_document_state(*after) == 0u;
  if (auto checked = check_receipt_evidence(receipt, intent.config); !checked) return fail(std::move(checked).error());
  return std::optional<Receipt>(std::move(receipt));
}

}  // namespace

Result<JsonValue, std::string> viki_request(platform::HttpClient& client, const Config& config, std::string_view path,
                                            const JsonValue& body, Delivery* delivery) {
  auto text = json::to_json(body);
  if (!text) return viki_failure(text::unsupported_format);
  platform::HttpRequest request;
  request.method = platform::HttpMethod::Post;
  request.url = "http://127.0.0.1:" + std::to_string(config.service_port) + std::string(path);
  request.headers.push_back({"PlantNumber", Secret(config.serial)});
  request.headers.push_back({"Content-Type", Secret(std::string_view("application/json"))});
  request.body = Secret(std::move(*text));
  auto body_bytes = exchange_with_device(client, std::move(request), delivery);
  if (!body_bytes) return fail(std::move(body_bytes).error());
  auto reply = json::from_json_bytes<JsonValue>(*body_bytes);
  if (!reply) return viki_failure(text::unsupported_format);
  const auto* object = reply->object();
  const auto error = count(member(*reply, "error"));
  if (object == nullptr || object->empty() || error != 0u) return viki_failure(text::register_no_valid_answer);
  return std::move(*reply);
}

Result<State, std::string> parse_viki_status(const JsonValue& reply, std::string_view serial) {
  const std::string* plant = text_of(member(reply, "plant_number"));
  if (plant == nullptr) return viki_failure(text::register_no_valid_answer);
  if (*plant != serial) return viki_failure(text::register_serial_mismatch);
  return State{*plant, shift_of(reply), false};
}

JsonValue viki_purchase_body(const Intent& intent) {
  const std::string_view vat = intent.settings.vat ? nds(*intent.settings.vat).value_or("") : "";
  JsonValue::Array positions;
  for (const CartLine& line : intent.draft.lines) {
    const double price = static_cast<double>(line.product.reference_price_minor.value_or(0)) / 100.0;
    positions.push_back(JsonValue::Object{
        {"clc_type", "PAYMENT_FULL"},
        {"goods_type", "GOODS"},
        {"measure", "шт."},
        {"name", line.product.name},
        {"nds", std::string(vat)},
        {"quantity", number(std::uint64_t{line.quantity})},
        {"unit_price", number(price)},
    });
  }
  const JsonValue payment = JsonValue::Object{
      {"sum", number(static_cast<double>(intent.total_minor) / 100.0)},
      {"type", intent.tender == Tender::Cash ? "CASH" : "CASHLESS"},
  };
  return JsonValue::Object{
      {"cashier", JsonValue::Object{{"name", intent.config.cashier}}},
      {"payments", JsonValue::Array{payment}},
      {"positions", std::move(positions)},
      {"sno", std::string(intent.settings.system ? sno(*intent.settings.system) : "")},
      {"type", "SALE"},
      {"user_requisite", JsonValue::Object{{"name", "Продажа Brovik"}, {"value", intent.operation_id}}},
  };
}

ShiftResult viki_job(const FiscalJob& job, const JobBudget& budget, const BeforeShiftCommand& before_command) {
  auto client = build_device_client();
  if (!client) return refused(client.error());
  const auto status = [&]() -> Result<State, std::string> {
    if (budget.spent()) return viki_failure(text::register_no_valid_answer);
    Delivery delivery{budget.left()};
    JsonValue::Array names{"plant_number", "printer_state"};
    auto values = viki_request(*client, job.config, "/values",
                               JsonValue(JsonValue::Object{{"values", JsonValue(std::move(names))}}), &delivery);
    if (!values) return fail(std::move(values).error());
    return parse_viki_status(*values, job.config.serial);
  };
  return run_shift_job(job.operation, budget, status, before_command, [&]() -> Result<void, ShiftFailure> {
    Delivery delivery{budget.left()};
    const JsonValue body = JsonValue::Object{{"cashier", JsonValue::Object{{"name", job.config.cashier}}}};
    const std::string_view path =
        job.operation == FiscalOperation::OpenShift ? "/documents/openShift" : "/documents/closeShift";
    if (auto sent = viki_request(*client, job.config, path, body, &delivery); !sent)
      return fail(ShiftFailure{std::move(sent).error(), !delivery.never_sent});
    return {};
  });
}

SaleResult viki_sale(const Intent& intent, const SaleRequest& request) {
  auto client = build_device_client();
  if (!client) return fail(std::move(client).error());
  auto values = query_values(*client, intent.config);
  if (!values) return fail(std::move(values).error());
  auto before = read_before_sale(*values, intent);
  if (!before) return fail(std::move(before).error());
  if (request.mode == SaleMode::Continue) return confirm_journaled(*before, request.journaled);

  if (before->open_document_state != 0) return viki_failure(text::viki_open_document);
  if (!intent.settings.vat) return viki_failure(text::register_no_valid_answer);
  if (!nds(*intent.settings.vat)) return viki_failure(text::viki_vat_unsupported);
  if (request.mode == SaleMode::Check) return std::optional<Receipt>();
  return print(*client, intent, *before, request);
}

SettleWait viki_settle_wait() {
  return SettleWait{platform::test_deadline(platform::deadline_name::viki_settle, kUnansweredSettle),
                    platform::test_deadline(platform::deadline_name::viki_settle_recheck, kSettleRecheck)};
}

Result<Reconciliation, std::string> viki_reconcile(const Intent& intent, const DocumentStart& recorded) {
  using Outcome = Reconciliation::Outcome;
  auto client = build_device_client();
  if (!client) return fail(std::move(client).error());
  auto values = query_values(*client, intent.config);
  if (!values) return fail(std::move(values).error());
  auto state = parse_viki_status(*values, intent.config.serial);
  if (!state) return fail(std::move(state).error());
  auto now = read_storage(*values);
  if (!now) return fail(std::move(now).error());
  if (now->start.storage_serial != recorded.storage_serial || now->open_document_state != 0)
    return Reconciliation{Outcome::Unknown};
  if (now->start.last_document == recorded.last_document)
    return Reconciliation{Outcome::NothingRegistered};
  // The service tells the number of the last document but neither what it holds nor its fiscal
  // sign. While this operation's row stands, nothing of this workstation sends another document
  // to the register, and a shift closed or opened would have made a document of its own: so the
  // one document after the boundary, in the shift still running, is this sale's receipt, and only
  // its requisites are missing. Any other count is for a person to look at.
  const bool next_only = recorded.last_document < kMaxDocumentNumber &&
                         now->start.last_document == recorded.last_document + 1;
  const bool same_shift = state->shift == ShiftState::Open || state->shift == ShiftState::Expired;
  if (!next_only || !same_shift) return Reconciliation{Outcome::Unknown};
  return Reconciliation{Outcome::RegisteredUnread, std::nullopt, now->start.last_document};
}

}  // namespace brovik::fiscal
