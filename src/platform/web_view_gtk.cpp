/*
 * Runs one page in a WebKitGTK view inside a single call, with a `PageRun` shared by every signal
 * handler. GTK is started once per process; each call then builds an ephemeral web context, the
 * custom scheme, the script-message handlers, the settings, and a window holding the view. Each
 * handler gets `&run` or a `HandlerClosure` as its data, and whichever of them first calls
 * `finish` records the end and quits the main loop. After the loop the timer and handlers are
 * removed before the window is destroyed, so no callback runs once the call returns. The exported
 * module table at the end hands the runner to its loader.
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <mutex>

#include "platform/desktop_modules.hpp"
#include "platform/gtk_start.hpp"
#include "platform/web_view.hpp"

namespace brovik::platform {
namespace {

// An owned reference to a GObject (or anything released by g_object_unref).
template <class T>
class GObjectRef {
 public:
  // Takes over one reference and cannot be copied, so each reference is released exactly once.
  explicit GObjectRef(T* object = nullptr) : object_(object) {}
  GObjectRef(const GObjectRef&) = delete;
  GObjectRef& operator=(const GObjectRef&) = delete;
  ~GObjectRef() {
    if (object_ != nullptr) g_object_unref(object_);
  }
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_;
};

struct GBytesRef {
  GBytes* bytes;
  ~GBytesRef() {
    if (bytes != nullptr) g_bytes_unref(bytes);
  }
};

// Holds the loop from `g_main_loop_new`; it is not checked for null before being unref'd.
struct GMainLoopRef {
  GMainLoop* loop;
  ~GMainLoopRef() { g_main_loop_unref(loop); }
};

// The start is attempted once per process; a failure is remembered, not retried, and later calls
// get the same answer.
bool gtk_started() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] { started = start_gtk_without_accessibility_bus(); });
  return started;
}

// The state of one run, reached from every signal handler.
struct PageRun {
  const WebViewSetup& setup;
  GMainLoop* loop = nullptr;
  WebKitWebView* view = nullptr;
  std::optional<WebViewEnd> end;

  // The first reason wins and quits the loop once; a window closed after the deadline still
  // reports Deadline.
  void finish(WebViewEnd how) {
    if (end) return;
    end = how;
    g_main_loop_quit(loop);
  }
};

// Borrows WebKit's string, so handlers use it within their own call only; a view without an
// address gives an empty view.
std::string_view view_uri(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri == nullptr ? std::string_view{} : std::string_view{uri};
}

// The text a page posted; empty for anything that is not a string.
std::string js_text(JSCValue* value) {
  if (value == nullptr || !jsc_value_is_string(value)) return {};
  GBytesRef bytes{jsc_value_to_string_as_bytes(value)};
  if (bytes.bytes == nullptr) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.bytes, &size));
  return std::string(data == nullptr ? "" : data, size);
}

void serve_scheme(WebKitURISchemeRequest* request, gpointer data) {
  PageRun& run = *static_cast<PageRun*>(data);
  std::string_view path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "";
  // Cuts at any '?': "/app?x=1" serves "/app", and an empty path serves "/".
  path = path.substr(0, path.find('?'));
  if (path.empty()) path = "/";
  const WebResource resource = run.setup.serve(path);

  // No free function is given, so the stream reads `resource.body` where it lies; that is why the
  // body must outlive the view.
  GObjectRef<GInputStream> stream(
      g_memory_input_stream_new_from_data(resource.body.data(), static_cast<gssize>(resource.body.size()), nullptr));
  GObjectRef<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(resource.body.size())));
  // Every request answers 200; `serve` has no way to signal that a path is missing.
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  const std::string content_type(resource.content_type);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  for (const auto& [name, value] : run.setup.scheme_headers)
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  PageRun& run = *static_cast<PageRun*>(data);
  // Returning FALSE leaves response decisions to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // what a page loads, not where it goes
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request == nullptr ? nullptr : webkit_uri_request_get_uri(request);
  // Only NAVIGATION_ACTION passes, so new-window actions are refused; a missing `allow_navigation`
  // refuses everything, as does any navigation after the run has ended.
  const bool allowed = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr && !run.end &&
                       run.setup.allow_navigation && run.setup.allow_navigation(uri);
  if (allowed)
    webkit_policy_decision_use(decision);
  else
    webkit_policy_decision_ignore(decision);
  // TRUE tells WebKit the decision has been taken here.
  return TRUE;
}

// Returning null from "create" opens no window.
GtkWidget* refuse_new_window(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// One callback serves every handler; the closure tells it which name the page posted to.
struct HandlerClosure {
  PageRun* run;
  std::string name;
};

void on_message_signal(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& closure = *static_cast<HandlerClosure*>(data);
  PageRun& run = *closure.run;
  // Messages are dropped once the run has ended or when no `on_message` is set.
  if (run.end || !run.setup.on_message) return;
  const std::string body = js_text(webkit_javascript_result_get_js_value(result));
  if (run.setup.on_message(closure.name, body, view_uri(run.view))) run.finish(WebViewEnd::Finished);
}

gboolean on_request_signal(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto& closure = *static_cast<HandlerClosure*>(data);
  PageRun& run = *closure.run;
  std::optional<Secret> answer;
  if (!run.end && run.setup.on_request) answer = run.setup.on_request(closure.name, js_text(value), view_uri(run.view));
  // An ended run, a missing `on_request` or a refusal all reject the page's promise with
  // "refused".
  if (!answer) {
    webkit_script_message_reply_return_error_message(reply, "refused");
    return TRUE;
  }
  // Static bytes over the secret's own storage, which `answer` keeps alive until this function
  // returns.
  GBytesRef bytes{g_bytes_new_static(answer->view().data(), answer->size())};
  GObjectRef<JSCValue> text(jsc_value_new_string_from_bytes(jsc_value_get_context(value), bytes.bytes));
  webkit_script_message_reply_return_value(reply, text.get());
  return TRUE;
}

void web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  static_cast<PageRun*>(data)->finish(WebViewEnd::WebProcessTerminated);
}

gboolean window_closing(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<PageRun*>(data)->finish(WebViewEnd::Closed);
  // TRUE stops GTK's default destruction of the window.
  return TRUE;  // the window goes with the run, not before
}

gboolean deadline_passed(gpointer data) {
  PageRun& run = *static_cast<PageRun*>(data);
  // A page that never answers keeps its process busy: end it, not only the loop.
  if (!run.end) webkit_web_view_terminate_web_process(run.view);
  run.finish(WebViewEnd::Deadline);
  // One-shot: the source removes itself.
  return G_SOURCE_REMOVE;
}

}  // namespace

Result<WebViewEnd, WebViewError> modules::run_web_view_gtk(const WebViewSetup& setup) {
  if (!gtk_started()) return fail(WebViewError::NoDisplay);

  GMainLoopRef loop{g_main_loop_new(nullptr, FALSE)};
  // `run` holds `setup` by reference and is declared before the context and the content manager,
  // so it outlives every callback they can make.
  PageRun run{setup, loop.loop, nullptr, std::nullopt};

  // No website data is read from or written to disk.
  GObjectRef<WebKitWebsiteDataManager> data(webkit_website_data_manager_new_ephemeral());
  GObjectRef<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
  if (!context) return fail(WebViewError::NotBuilt);
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The scheme is registered only when named; no destroy function is needed for `&run`.
  if (!setup.scheme.empty())
    webkit_web_context_register_uri_scheme(context.get(), setup.scheme.c_str(), serve_scheme, &run, nullptr);

  GObjectRef<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // Each closure sits behind its own pointer, so its address stays fixed as the vector grows.
  std::vector<std::unique_ptr<HandlerClosure>> closures;
  for (const std::string& name : setup.message_handlers) {
    auto& closure = *closures.emplace_back(std::make_unique<HandlerClosure>(HandlerClosure{&run, name}));
    // A detailed signal per handler, e.g. "script-message-received::done".
    const std::string signal = "script-message-received::" + name;
    g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(on_message_signal), &closure);
    // A failed registration returns at once; the locals built so far release themselves.
    if (!webkit_user_content_manager_register_script_message_handler(content.get(), name.c_str()))
      return fail(WebViewError::NotBuilt);
  }
  for (const std::string& name : setup.request_handlers) {
    auto& closure = *closures.emplace_back(std::make_unique<HandlerClosure>(HandlerClosure{&run, name}));
    const std::string signal = "script-message-with-reply-received::" + name;
    g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(on_request_signal), &closure);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), name.c_str(), nullptr))
      return fail(WebViewError::NotBuilt);
  }

  GObjectRef<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  // A software-drawn page starts sooner than one that brings up GL first.
  webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), setup.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), setup.width, setup.height);
  // The view is owned by the window from here on; destroying the window releases both.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
                                            content.get(), "settings", settings.get(), nullptr));
  run.view = view;
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), &run);
  g_signal_connect(view, "create", G_CALLBACK(refuse_new_window), &run);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(web_process_terminated), &run);
  g_signal_connect(window, "delete-event", G_CALLBACK(window_closing), &run);
  // A hidden window is only realized, which is enough for its page to run.
  if (setup.visible)
    gtk_widget_show_all(window);
  else
    gtk_widget_realize(window);  // a page of a window that is never shown still runs

  webkit_web_view_load_uri(view, setup.start_uri.c_str());
  // The timer's id is kept so that ends other than Deadline can remove it.
  const guint timer = g_timeout_add(static_cast<guint>(setup.deadline.count()), deadline_passed, &run);
  g_main_loop_run(loop.loop);

  // A Deadline end's source has already removed itself by returning G_SOURCE_REMOVE, so only the
  // other ends remove it.
  if (*run.end != WebViewEnd::Deadline) g_source_remove(timer);
  // Every handler sees `end` set from here on; the window takes the view with it.
  g_signal_handlers_disconnect_by_data(view, &run);
  g_signal_handlers_disconnect_by_data(window, &run);
  // The message and request handlers are disconnected by their closure, the data they were
  // connected with.
  for (auto& closure : closures) g_signal_handlers_disconnect_by_data(content.get(), closure.get());
  gtk_widget_destroy(window);
  return *run.end;
}

}  // namespace brovik::platform

// The web view module's one export; login_window_gtk.cpp is the other half of the module.
extern "C" __attribute__((visibility("default"))) const brovik::platform::modules::WebView* brovik_web_view_module() {
  using namespace brovik::platform::modules;
  // A function-local static, built once, so the returned pointer stays valid for the rest of the
  // program.
  static const WebView table{kAbi, run_web_view_gtk, run_login_window_gtk};
  return &table;
}
