// Plays the window for the tests of a whole cash sale, one step per process, so that a test
// can kill it anywhere on the road and start it again as the workstation would be started:
//
//   checkout_harness begin INTENT_FILE
//       keeps the intent's cart as the store's draft and records the checkout (Prepared)
//   checkout_harness pay INTENT_FILE RECEIPT_PROGRAM
//       starts the checkout worker, sends Pay with a scope that admits the intent and waits
//       for its answer; the receipt jobs run RECEIPT_PROGRAM with "--receipt-job"
//   checkout_harness requisites INTENT_FILE RECEIPT_PROGRAM FISCAL_SIGN SHIFT_NUMBER
//       the same Pay with the requisites the cashier typed from the printed receipt
//
// Prints one line: "begun", "sale NUMBER", "requisites DOCUMENT_NUMBER" (the receipt waits for
// its requisites), or "failed TEXT". Exits 2 on a usage error.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <variant>
#include <string>

#include "checkout/checkout_worker.hpp"
#include "model/json/json.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"
#include "support/sale_scopes.hpp"

namespace {

using namespace brovik;

int say(const std::string& line) {
  std::cout << line << std::endl;
  return 0;
}
int failed(const SignInError& error) { return say("failed " + std::string(error.display())); }

int begin(const Intent& in) {
  auto store = open_store(in.client_id, in.user_id);
  if (!store) return failed(store.error());
  if (auto saved = save_draft(*store, static_cast<std::int64_t>(in.warehouse_id), in.draft.lines, in.draft.customer);
      !saved)
    return failed(saved.error());
  if (auto begun = begin_checkout(*store, in); !begun) return failed(begun.error());
  return say("begun");
}

int pay(const Intent& in, const std::string& program, std::optional<checkout::PrintedRequisites> typed) {
  checkout::CheckoutEnds ends = checkout::spawn_checkout_worker(
      nullptr, [program](const Intent& intent, checkout::ReceiptAction action, const Secret& password,
                         const std::optional<checkout::PrintedRequisites>& requisites) {
        return checkout::run_receipt_job(program, intent, action, password, requisites);
      });
  checkout::PayCommand command{testing::scope_admitting(in), Secret(std::string_view("1234")), 1, std::move(typed)};
  if (ends.commands.try_send(std::move(command)) != TrySend::Sent) return say("failed busy");
  const auto event = ends.events.receive();
  if (!event) return say("failed no answer");
  if (!event->result) {
    const auto& kind = event->result.error().kind();
    if (const auto* wanted = std::get_if<SignInError::RequisitesRequired>(&kind))
      return say("requisites " + std::to_string(wanted->document_number));
    return failed(event->result.error());
  }
  if (!*event->result) return say("failed no sale");
  return say("sale " + (*event->result)->number);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string step = argv[1];
  std::ifstream file(argv[2], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto intent = json::from_json_bytes<Intent>(bytes);
  if (!intent) return 2;
  if (step == "begin") return begin(*intent);
  if (step == "pay" && argc == 4) return pay(*intent, argv[3], std::nullopt);
  if (step == "requisites" && argc == 6) {
    const std::string shift = argv[5];
    if (shift.empty() || shift.size() > 19 || shift.find_first_not_of("0123456789") != std::string::npos) return 2;
    return pay(*intent, argv[3], checkout::PrintedRequisites{argv[4], std::stoull(shift)});
  }
  return 2;
}
