/*
 * The parent's render path. `render_label` checks the template, the product card and the category
 * match, then makes a 64-digit hex session. It builds the job with that session, runs the render
 * child with the job as its input, and hands the child's output to `pdf_from_render_output`. The
 * one session value goes into the job and is compared against the reply, so a reply for another
 * job is refused.
 */
#include "labels/render_job.hpp"

#include <array>
#include <cstdint>

#include "base/base64.hpp"
#include "base/texts.hpp"
#include "labels/render_data.hpp"
#include "labels/render_records.hpp"
#include "labels/template_checks.hpp"
#include "labels/texts.hpp"
#include "model/json/json.hpp"
#include "model/secret_json.hpp"
#include "platform/child_kinds.hpp"
#include "platform/random.hpp"

namespace brovik::labels {
namespace {

// The length of "%PDF-", the prefix every accepted PDF must start with.
constexpr std::size_t kMinPdf = 5;
constexpr std::size_t kMaxPdf = 6'291'456;

SignInError message(std::string_view text) { return SignInError::message(text); }

// 32 random bytes become 64 lowercase hex digits, high nibble first, so a byte of 167 becomes
// "a7". If the system cannot supply random bytes, no job is built.
Result<Secret, SignInError> new_session() {
  std::array<std::uint8_t, 32> bytes{};
  if (!platform::random_bytes(bytes)) return fail(message(text::label_random_unavailable));
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string hex;
  hex.reserve(64);
  for (const std::uint8_t b : bytes) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  // The raw bytes are wiped; only the hex text leaves this function.
  wipe_bytes(bytes.data(), bytes.size());
  return Secret(std::move(hex));
}

}  // namespace

Result<Secret, SignInError> build_render_job(const LabelTemplate& label, const Product& product,
                                             const Secret& session) {
  const RenderJob job{session, label_json(label), label_data(product)};
  Secret text = json::to_secret_json(job);
  // The size is measured on the written JSON, so the limit counts escapes as well as the keys.
  if (text.size() > kMaxRenderJob) return fail(message(text::label_template_unsupported));
  return text;
}

Result<std::string, SignInError> pdf_from_render_output(std::string_view output, const Secret& session) {
  // Parsed as bytes, because the output is the child's standard output and not yet known to be
  // valid text.
  auto reply = json::from_json_bytes<RenderReply>(output);
  if (!reply) return fail(SignInError::unsupported_format());
  // A reply without `pdf` is the page's failure report, and it gets the same message as a
  // mismatched session.
  if (reply->session != session || !reply->pdf) return fail(message(text::label_template_unsupported));
  std::optional<std::string> pdf = base64_decode(*reply->pdf);
  // Decoding runs before the size and prefix checks, since those apply to the decoded PDF bytes.
  if (!pdf || pdf->size() < kMinPdf || pdf->size() > kMaxPdf || !pdf->starts_with("%PDF-"))
    return fail(message(text::label_template_unsupported));
  return std::move(*pdf);
}

Result<std::string, SignInError> render_label(const LabelTemplate& label, const Product& product) {
  // All three checks run before any session is made or child started, so a rejected template or
  // product costs no process.
  if (auto checked = validate_label_template(label); !checked) return fail(std::move(checked).error());
  if (auto card = validate_product_card(product); !card) return fail(message(card.error()));
  if (!template_matches_category(label, product)) return fail(message(text::label_template_wrong_category));
  auto session = new_session();
  if (!session) return fail(std::move(session).error());
  auto job = build_render_job(label, product, *session);
  if (!job) return fail(std::move(job).error());

  auto command = platform::own_child_command(platform::ChildKind::RenderLabel);
  // The system error from looking up the child command is kept as the cause.
  if (!command) return fail(message(text::label_module_missing).with_cause(FailureCause::system(command.error())));
  // The runner ends the child, and with its process group every web process it started, on
  // every path: after a failed start, a failed write, the deadline and a clean end alike.
  auto ran = platform::run_child_job(*command, platform::child_job_limits(platform::ChildKind::RenderLabel),
                                     std::move(job).value());
  if (!ran) {
    const auto& e = ran.error();
    const std::string_view text =
        e.step == platform::ChildJobStep::Start ? text::label_render_not_started : text::label_template_unsupported;
    return fail(message(text).with_cause(FailureCause::system(e.os_error)));
  }
  // The child ran but did not end cleanly, so its output is not read.
  if (!ran->clean()) return fail(message(text::label_render_failed));
  return pdf_from_render_output(ran->reply.view(), *session);
}

}  // namespace brovik::labels
