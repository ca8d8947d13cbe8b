// A receipt the register made for the recorded checkout without telling its fiscal sign and
// shift number: the checkout worker says so with the receipt's number, and the cashier types the
// two from the printed receipt into the window "Реквизиты чека". The typed values go with `Pay`;
// the receipt job takes them only for the receipt that waits for them, so the form decides
// nothing but what the cashier read. The window writes only its fields.
#include <charconv>
#include <variant>

#include "app/core/app_state.hpp"
#include "app/look/text_line.hpp"
#include "app/look/widgets.hpp"
#include "app/payment/payment.hpp"
#include "app/payment/texts.hpp"
#include "base/texts.hpp"
#include "model/code_points.hpp"
#include "model/unicode_text.hpp"

namespace brovik::app {
namespace {

constexpr float kRequisitesWindowWidth = 420.0f;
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
  payment.requisites = RequisitesForm{wanted->document_number, {}, {}, false};
}

std::optional<checkout::PrintedRequisites> typed_requisites(const RequisitesForm& form) {
  const std::string_view sign = trim_white_space(form.fiscal_sign);
  const std::optional<std::uint64_t> shift = typed_count(trim_white_space(form.shift_number));
  if (!shift || !validate_fiscal_sign_and_shift(sign, *shift)) return std::nullopt;
  return checkout::PrintedRequisites{std::string(sign), *shift};
}

void submit_receipt_requisites(RetailApp& app) {
  PaymentState& payment = payment_of(app);
  if (!payment.requisites || payment_of(app).checkout_busy) return;
  auto typed = typed_requisites(*payment.requisites);
  if (!typed) {
    payment.status = text::requisites_invalid;
    return;
  }
  if (start_payment_preparation(app, false, std::move(*typed))) payment.requisites->sent = true;
}

void show_receipt_requisites_dialog(RetailApp& app) {
  PaymentState& payment = payment_of(app);
  RequisitesForm& form = *payment.requisites;
  text(text::requisites_explained, {.wrap = true});
  space(6);
  text((TextLine::start() << text::requisites_document_prefix << form.document_number).view(), look::kBold);
  text(text::requisites_sign_label, {});
  text_field("##fiscal_sign", form.fiscal_sign, kFiscalSignMaxChars, {.hint = text::requisites_sign_hint.data()});
  text(text::requisites_shift_label, {});
  text_field("##shift_number", form.shift_number, kShiftNumberMaxChars, {.hint = text::requisites_shift_hint.data()});
  // The sentence that opened the form says what its first lines say already.
  if (payment.status != text::receipt_requisites_required) text(payment.status, {.wrap = true});
  if (payment_of(app).checkout_busy) spinner();
  ImGui::BeginDisabled(payment_of(app).checkout_busy || form.fiscal_sign.empty() || form.shift_number.empty());
  const bool submitted = styled_button(text::requisites_submit.data());
  ImGui::EndDisabled();
  if (submitted) submit_receipt_requisites(app);
}

void show_receipt_requisites_window(RetailApp& app) {
  if (!payment_of(app).requisites) return;
  // Its top stays in place: a status line that comes or goes below the fields must not move the
  // fields and the button under the cashier's hand.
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
