/*
 * Runs inside the render child: it reads one job from the parent, checks it, and shows the
 * embedded label page in a hidden web view. The page pulls the job by posting the body "job" to
 * the job handler and pulls fonts through the font handler, and each request from another address
 * goes unanswered. The page posts its answer through the reply handler. The request and message
 * callbacks share `job_text`, `session` and `reply` by reference with this function, so all three
 * must outlive `run_web_view`. Only after the view has ended is the stored reply written to
 * standard output.
 */
#include "labels/render_child.hpp"

#include <chrono>
#include <optional>
#include <string>

#include "base/texts.hpp"
#include "labels/page_files.hpp"
#include "labels/render_records.hpp"
#include "labels/texts.hpp"
#include "model/json/json.hpp"
#include "platform/child_kinds.hpp"
#include "platform/stream_sinks.hpp"
#include "platform/test_seams.hpp"

namespace brovik::labels {
namespace {

// The largest message taken as a reply. A 6,291,456-byte PDF, the largest the parent accepts, is
// 8,388,608 base64 characters, and this cap is 1,024 bytes above that.
constexpr std::size_t kMaxReply = 8'389'632;
// The view's deadline, unless the test seam below supplies another.
constexpr std::chrono::seconds kPageDeadline{35};

// The handler names and the request body are the page's (src/labels/page/js/host.mjs).
constexpr std::string_view kJobHandler = "labelJob";
constexpr std::string_view kReplyHandler = "labelReply";
constexpr std::string_view kFontHandler = "labelFont";
constexpr std::string_view kJobRequest = "job";

// Most failures inside the child end with this message; a job that does not parse as a record gets
// the format error instead.
SignInError unsupported_job() { return SignInError::message(text::label_template_unsupported); }

// Exactly 64 hex digits in either case. The parent's `new_session` writes 64 lowercase digits, so
// any session it made passes.
bool is_session_form(std::string_view s) {
  if (s.size() != 64) return false;
  for (const char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace

// Only the page and its script are served by path. Each other path, fonts included, gets an empty
// text/plain answer, because fonts reach the page through the font handler instead.
platform::WebResource serve_label_page(std::string_view path) {
  if (path == "/index.html") return {"text/html; charset=utf-8", label_page_index_html()};
  if (path == "/labels.js") return {"text/javascript; charset=utf-8", label_page_script()};
  return {"text/plain", {}};
}

// Exact comparison, so any query, fragment, other path or other host is refused.
bool is_label_page_url(std::string_view uri) { return uri == kLabelPageAddress; }

bool is_reply_to_job(std::string_view body, std::string_view page_uri, const Secret& session) {
  // The size is checked before parsing, so an oversized message is never parsed.
  if (!is_label_page_url(page_uri) || body.size() > kMaxReply) return false;
  auto reply = json::from_json_text<RenderReply>(body);
  return reply && reply->session == session;
}

Result<void, SignInError> render_label_child_main() {
  auto input = platform::read_child_request(platform::child_request_cap(platform::ChildKind::RenderLabel));
  // The read is capped for this child kind, then the size, UTF-8 and parse checks run in that
  // order.
  if (!input || input->size() > kMaxRenderJob || !json::valid_utf8(input->view())) return fail(unsupported_job());
  auto job = json::from_json_text<RenderJob>(input->view());
  if (!job) return fail(SignInError::unsupported_format());
  if (!is_session_form(job->session.view())) return fail(unsupported_job());

  // The job reaches the page as the text it came in, through the page's request for it:
  // it never becomes script source, so nothing in it needs escaping.
  const Secret job_text = std::move(input).value();
  // Copied out of the job so the message callback can compare against it after `input` has been
  // moved into `job_text`.
  const Secret session = job->session;
  // Stays empty until a posted message passes `is_reply_to_job`; a later accepted message replaces
  // an earlier one.
  std::optional<Secret> reply;

  platform::WebViewSetup setup;
  setup.title = std::string(text::label_render_window_title);
  setup.visible = false;
  setup.start_uri = std::string(kLabelPageAddress);
  setup.scheme = std::string(kLabelPageScheme);
  setup.scheme_headers = {{"Content-Security-Policy", std::string(label_page_content_security_policy())}};
  setup.serve = serve_label_page;
  setup.allow_navigation = is_label_page_url;
  setup.request_handlers = {std::string(kJobHandler), std::string(kFontHandler)};
  setup.on_request = [&](std::string_view handler, std::string_view body,
                         std::string_view page_uri) -> std::optional<Secret> {
    if (!is_label_page_url(page_uri)) return std::nullopt;
    if (handler == kFontHandler) {
      const auto font = label_page_font(body);
      return font ? std::optional<Secret>(Secret(*font)) : std::nullopt;
    }
    // Only the exact body "job" gets the job text, and every such request gets the same text.
    if (body != kJobRequest) return std::nullopt;
    platform::fault_point(platform::fault_name::render_label_job_requested);
    return job_text;
  };
  setup.message_handlers = {std::string(kReplyHandler)};
  setup.on_message = [&](std::string_view, std::string_view body, std::string_view page_uri) {
    if (!is_reply_to_job(body, page_uri, session)) return false;  // dropped; the deadline ends a page that never answers
    reply = Secret(body);
    return true;
  };
  setup.deadline = platform::test_deadline(platform::deadline_name::render_label_view, kPageDeadline);

  auto ran = platform::run_web_view(setup);
  if (!ran) return fail(SignInError::message(text::label_web_view_unavailable));
  // A view that ran but ended any other way than Finished, or that finished without an accepted
  // reply, is a render failure.
  if (*ran != platform::WebViewEnd::Finished || !reply) return fail(SignInError::message(text::label_render_failed));
  platform::StdoutSink out;
  if (!out.put(reply->view())) return fail(SignInError::message(text::label_render_failed));
  return {};
}

}  // namespace brovik::labels
