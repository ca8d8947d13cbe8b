// A receipt the register made for the recorded checkout without telling its fiscal sign and
// shift number: the checkout worker says so with the receipt's number, and the cashier, holding
// the paper with that number and the sale's total, types the two from it into the window
// "Реквизиты чека", each twice. The typed values go with `Pay`; the receipt job takes them only
// for the receipt that waits for them, so the form decides nothing but what the cashier read,
// and nothing checks that afterwards: what the sale keeps for good is what was typed twice
// alike. The window writes only its fields.
#include <charconv>
#include <variant>

#include "app/core/app_state.hpp"
#include "app/look/filled_line.hpp"
#include "app/look/text_line.hpp"
#include "app/look/widgets.hpp"
#include "app/payment/payment.hpp"
#include "app/payment/texts.hpp"
#include "base/texts.hpp"
#include "model/code_points.hpp"
#include "model/unicode_text.hpp"

namespace brovik::app {
namespace {

constexpr float kRequisitesWindowWidth = 480.0f;
// What a printed receipt can carry: a fiscal sign of up to 32 digits, a shift number of 32 bits.
constexpr std::size_t kFiscalSignMaxChars = 32;
constexpr std::size_t kShiftNumberMaxChars = 10;

std::optional<std::uint64_t> typed_count(std::string_view typed) {
  if (typed.empty() || typed.size() > kShiftNumberMaxChars || !all_ascii_digits(typed)) return std::nullopt;
  std::uint64_t value = 0;
  std::from_chars(typed.data(), typed.data() + typed.size(), value);  // ten digits fit
  return value;
}

}  // namespace

void take_requisites_answer(PaymentState& payment, const Result<std::optional<Sale>, SignInError>& result) {
  const auto* wanted = result ? nullptr : std::get_if<SignInError::RequisitesRequired>(&result.error().kind());
  if (wanted == nullptr) {
    payment.requisites.reset();
    return;
  }
  if (payment.requisites && payment.requisites->document_number == wanted->document_number) {
    if (payment.requisites->sent) payment.status = text::requisites_refused;
    payment.requisites->sent = false;
    return;
  }
  payment.requisites = RequisitesForm{wanted->document_number, {}, {}, {}, {}, false};
}

Result<checkout::PrintedRequisites, std::string_view> typed_requisites(const RequisitesForm& form) {
  const std::string_view sign = trim_white_space(form.fiscal_sign);
  const std::string_view sign_again = trim_white_space(form.fiscal_sign_again);
  const std::optional<std::uint64_t> shift = typed_count(trim_white_space(form.shift_number));
  const std::optional<std::uint64_t> shift_again = typed_count(trim_white_space(form.shift_number_again));
  if (!shift || !shift_again || !validate_fiscal_sign_and_shift(sign, *shift) ||
      !validate_fiscal_sign_and_shift(sign_again, *shift_again))
    return fail(text::requisites_invalid);
  if (sign != sign_again) return fail(text::requisites_sign_mismatch);
  if (*shift != *shift_again) return fail(text::requisites_shift_mismatch);
  return checkout::PrintedRequisites{std::string(sign), *shift};
}

void submit_receipt_requisites(RetailApp& app) {
  PaymentState& payment = payment_of(app);
  if (!payment.requisites || payment_of(app).checkout_busy) return;
  auto typed = typed_requisites(*payment.requisites);
  if (!typed) {
    payment.status = typed.error();
    return;
  }
  if (start_payment_preparation(app, false, std::move(*typed))) payment.requisites->sent = true;
}

namespace {

// Two fields side by side, each under its label: what is typed from the paper on the left, the
// same typed again on the right.
void field_pair(std::string_view label, const char* id, std::string& value, std::string_view hint,
                std::string_view label_again, const char* id_again, std::string& value_again, std::size_t max_chars) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float width = (ImGui::GetContentRegionAvail().x - spacing) * 0.5f;
  ImGui::BeginGroup();
  text(label, {});
  text_field(id, value, max_chars, {.hint = hint.data(), .width = width});
  ImGui::EndGroup();
  ImGui::SameLine();
  ImGui::BeginGroup();
  text(label_again, {});
  text_field(id_again, value_again, max_chars, {.hint = text::requisites_again_hint.data(), .width = width});
  ImGui::EndGroup();
}

// The name of the checkout's store, as the account names it; empty when it has none.
std::string_view checkout_store_name(const RetailApp& app, std::uint64_t store) {
  const api::Warehouse* listed = app.sale_scope ? api::scope_store(*app.sale_scope, store) : nullptr;
  return listed != nullptr && listed->name ? std::string_view(*listed->name) : std::string_view();
}

}  // namespace

// What to match the paper with comes first, what to type from it next, and the button last; a
// line that comes or goes (the refusal, the spinner) stands below the button, so that the fields
// and the button stay under the cashier's hand.
void show_receipt_requisites_dialog(RetailApp& app) {
  PaymentState& payment = payment_of(app);
  RequisitesForm& form = *payment.requisites;
  const Intent& intent = payment.active_checkout->intent;
  AmountLine total;
  const std::string_view amount = amount_line(total, {}, intent.total_minor);
  text(filled_line(text::requisites_explained, form.document_number, amount), {.wrap = true});
  space(6);
  text((TextLine::start() << text::requisites_document_prefix << form.document_number).view(), look::kBold);
  AmountLine total_line;
  text(amount_line(total_line, text::requisites_total_prefix, intent.total_minor), look::kBold);
  // The store as the account names it ("Магазин «Тверская, 12»"), on a line of its own.
  if (const std::string_view store = checkout_store_name(app, intent.warehouse_id); !store.empty())
    text(store, {.wrap = true});
  space(6);
  field_pair(text::requisites_sign_label, "##fiscal_sign", form.fiscal_sign, text::requisites_sign_hint,
             text::requisites_sign_again_label, "##fiscal_sign_again", form.fiscal_sign_again, kFiscalSignMaxChars);
  field_pair(text::requisites_shift_label, "##shift_number", form.shift_number, text::requisites_shift_hint,
             text::requisites_shift_again_label, "##shift_number_again", form.shift_number_again,
             kShiftNumberMaxChars);
  space(6);
  const bool all_typed = !form.fiscal_sign.empty() && !form.fiscal_sign_again.empty() && !form.shift_number.empty() &&
                         !form.shift_number_again.empty();
  ImGui::BeginDisabled(payment_of(app).checkout_busy || !all_typed);
  const bool submitted = styled_button(text::requisites_submit.data());
  ImGui::EndDisabled();
  if (payment_of(app).checkout_busy) spinner();
  // The sentence that opened the form says what its first lines say already.
  if (payment.status != text::receipt_requisites_required) text(payment.status, {.wrap = true});
  if (submitted) submit_receipt_requisites(app);
}

void show_receipt_requisites_window(RetailApp& app) {
  // The form completes the recorded checkout's receipt, and shows what to match the paper with
  // from it.
  if (!payment_of(app).requisites || !payment_of(app).active_checkout) return;
  // Its top stays in place, and so do its fields and its button: every line that comes or goes
  // stands below them.
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.25f), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(kRequisitesWindowWidth, 0.0f), ImGuiCond_Always);
  // No close button: the till is held by this receipt until its requisites are in.
  if (ImGui::Begin(text::requisites_title.data(), nullptr,
                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove |
                       ImGuiWindowFlags_NoSavedSettings))
    show_receipt_requisites_dialog(app);
  ImGui::End();
}

}  // namespace brovik::app
