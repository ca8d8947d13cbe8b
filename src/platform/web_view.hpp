#pragma once
// One web page in an embedded WebKitGTK view, run until its owner has what it wanted: the
// label render child's hidden page, the Yandex sign-in window. The process's GTK is set up
// on the first call; the view lives inside the call, on the calling thread, and is gone when
// it returns.
//
// Every view has its own ephemeral website data (nothing is read from or written to disk)
// and refuses to open new windows. A page reaches nothing but what the navigation filter
// allows; a custom scheme serves pages from memory with the headers given here.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "base/secret.hpp"

namespace brovik::platform {

// One answer of the custom scheme: status 200 with this type and body. The body is lent to
// the view, not copied: it must outlive the call (the embedded page lives as long as the
// program).
struct WebResource {
  std::string_view content_type;
  std::string_view body;
};

enum class WebViewEnd {
  Finished,              // a message handler said so
  Deadline,              // the deadline passed; the web process was ended
  WebProcessTerminated,  // the page's process crashed or was killed
  Closed,                // the window was closed
};

struct WebViewSetup {
  std::string title;
  bool visible = false;
  int width = 640;
  int height = 480;
  std::string start_uri;

  // The custom scheme ("retail") answered by `serve` with the path of each request (up to
  // any "?"; "/" when empty); `scheme_headers` go with every answer.
  std::string scheme;
  std::vector<std::pair<std::string, std::string>> scheme_headers;
  std::function<WebResource(std::string_view path)> serve;

  // Every navigation of the view, the start address's included; false refuses it.
  std::function<bool(std::string_view uri)> allow_navigation;

  // Handlers the page posts text to with `window.webkit.messageHandlers.<name>.postMessage`.
  // `page_uri` is the view's address at that moment. Returning true finishes the view.
  std::vector<std::string> message_handlers;
  std::function<bool(std::string_view handler, std::string_view body, std::string_view page_uri)> on_message;

  // Handlers whose postMessage resolves to the text returned here (rejects on none).
  std::vector<std::string> request_handlers;
  std::function<std::optional<Secret>(std::string_view handler, std::string_view body, std::string_view page_uri)>
      on_request;

  // From the start of the event loop.
  std::chrono::milliseconds deadline{};
};

enum class WebViewError {
  NoDisplay,  // GTK could not be started (no display)
  NotBuilt,   // the view, its scheme or a handler could not be set up
};

// Runs the view until it finishes, its deadline passes, its web process ends or its window
// is closed. Callbacks run on the calling thread, one at a time, and none runs after the
// view has ended.
Result<WebViewEnd, WebViewError> run_web_view(const WebViewSetup& setup);

}  // namespace brovik::platform
