#pragma once
// The "--render-label" child: reads one render job, shows the label page in a hidden web
// view, hands the page the job and each font of its table when it asks, and writes the
// page's one reply for that job to standard output. A page that has not answered by the
// child's deadline (35 s), a web process that ends and a closed window end the child with a
// failure.
#include <string_view>

#include "base/result.hpp"
#include "base/secret.hpp"
#include "base/sign_in_error.hpp"
#include "platform/web_view.hpp"

namespace brovik::labels {

// Success after the reply went out; otherwise the message the process start-up writes to
// standard error before it exits with code 1.
Result<void, SignInError> render_label_child_main();

// The scheme's answer for a request path: the page, its script, or an empty text.
platform::WebResource serve_label_page(std::string_view path);

// Whether the view may go to `uri`: only the page's own address, byte for byte.
bool is_label_page_url(std::string_view uri);

// Whether a message the page posted is the reply to this job: posted while the view shows
// the page, at most 8,389,632 bytes, a reply record with the job's session byte for byte.
bool is_reply_to_job(std::string_view body, std::string_view page_uri, const Secret& session);

}  // namespace brovik::labels
