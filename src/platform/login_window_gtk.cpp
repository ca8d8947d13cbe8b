#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <memory>
#include <thread>

#include "platform/desktop_modules.hpp"
#include "platform/gtk_start.hpp"
#include "platform/login_window.hpp"

namespace brovik::platform {
namespace {

struct GObjectDeleter {
  void operator()(gpointer p) const { g_object_unref(p); }
};

struct LoginRun {
  const std::function<NavigationVerdict(std::string_view)>* navigation = nullptr;
  GMainLoop* loop = nullptr;
  WebKitWebContext* context = nullptr;
  GTlsCertificate* extra_ca = nullptr;
  std::optional<LoginWindowEnd> end;

  void finish(LoginWindowEnd how) {
    if (!end) end = how;
    g_main_loop_quit(loop);
  }
};

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* run = static_cast<LoginRun*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;  // responses: the default
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const NavigationVerdict verdict = (*run->navigation)(uri != nullptr ? uri : "");
  if (verdict == NavigationVerdict::Allow) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
    if (verdict == NavigationVerdict::Finish) run->finish(LoginWindowEnd::Finished);
  }
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<LoginRun*>(data)->finish(LoginWindowEnd::Closed);
  return TRUE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  static_cast<LoginRun*>(data)->finish(LoginWindowEnd::WebProcessGone);
}

gboolean on_deadline(gpointer data) {
  static_cast<LoginRun*>(data)->finish(LoginWindowEnd::Deadline);
  return G_SOURCE_CONTINUE;  // removed with the window
}

// The running window, seen only from the loop's own thread.
LoginRun* g_running = nullptr;

gboolean on_input_ended(gpointer) {
  if (g_running != nullptr) g_running->finish(LoginWindowEnd::InputEnded);
  return G_SOURCE_REMOVE;
}

// Only with a certificate authority of the tests: a certificate it signed for this host is
// accepted and the page loaded again; every other error stays an error.
gboolean on_tls_error(WebKitWebView* view, gchar* failing_uri, GTlsCertificate* certificate, GTlsCertificateFlags,
                      gpointer data) {
  auto* run = static_cast<LoginRun*>(data);
  if (run->extra_ca == nullptr) return FALSE;
  g_autoptr(GUri) uri = g_uri_parse(failing_uri, G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr || g_uri_get_host(uri) == nullptr) return FALSE;
  const gint port = g_uri_get_port(uri);
  g_autoptr(GSocketConnectable) identity =
      g_network_address_new(g_uri_get_host(uri), static_cast<guint16>(port > 0 ? port : 443));
  if (g_tls_certificate_verify(certificate, identity, run->extra_ca) != 0) return FALSE;
  webkit_web_context_allow_tls_certificate_for_host(run->context, certificate, g_uri_get_host(uri));
  webkit_web_view_load_uri(view, failing_uri);
  return TRUE;
}

}  // namespace

Result<LoginWindowEnd, LoginWindowFailure> modules::run_login_window_gtk(
    const LoginWindowOptions& options, const std::function<NavigationVerdict(std::string_view uri)>& navigation) {
  if (!start_gtk_without_accessibility_bus()) return fail(LoginWindowFailure::NoWindow);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (window == nullptr) return fail(LoginWindowFailure::NoWindow);
  gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), options.width, options.height);

  LoginRun run;
  run.navigation = &navigation;
  std::unique_ptr<GMainLoop, void (*)(GMainLoop*)> loop(g_main_loop_new(nullptr, FALSE), g_main_loop_unref);
  run.loop = loop.get();
  std::unique_ptr<GTlsCertificate, GObjectDeleter> extra_ca;
  if (options.extra_ca_file) {
    extra_ca.reset(g_tls_certificate_new_from_file(options.extra_ca_file->c_str(), nullptr));
    run.extra_ca = extra_ca.get();
  }

  // No profile folder: nothing of the sign-in outlives the window.
  std::unique_ptr<WebKitWebContext, GObjectDeleter> context(webkit_web_context_new_ephemeral());
  if (!context) {
    gtk_widget_destroy(window);
    return fail(LoginWindowFailure::NoWebView);
  }
  run.context = context.get();
  GtkWidget* view = webkit_web_view_new_with_context(context.get());
  if (view == nullptr) {
    gtk_widget_destroy(window);
    return fail(LoginWindowFailure::NoWebView);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &run);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &run);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &run);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_error), &run);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &run);

  // The parent keeps our input open while it waits; its end, or any byte, ends the window.
  // The thread only reads and posts to the loop; it is left blocked at the process's end.
  std::thread([] {
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
    }
    g_idle_add(on_input_ended, nullptr);
  }).detach();

  const guint deadline = g_timeout_add(static_cast<guint>(options.deadline.count()), on_deadline, &run);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), options.address.c_str());
  g_running = &run;
  g_main_loop_run(loop.get());
  g_running = nullptr;
  g_source_remove(deadline);
  gtk_widget_destroy(window);
  return *run.end;
}

}  // namespace brovik::platform
