// The rules every frame applies before it draws. Nothing here waits: the receives are
// non-blocking and the timed rules compare the clocks with stored instants.
#include "app/window/frame_rules.hpp"

#include <string>

#include "app/catalogue/catalogue.hpp"
#include "app/core/app_state.hpp"
#include "app/core/texts.hpp"
#include "app/core/workers.hpp"
#include "app/labels/labels.hpp"
#include "app/payment/payment.hpp"
#include "app/photos/photos.hpp"
#include "app/product_card/product_card.hpp"
#include "app/sales/sales.hpp"
#include "app/settings/settings.hpp"
#include "app/window/state_check.hpp"
#include "app/window/texts.hpp"
#include "platform/window.hpp"

namespace brovik::app {
namespace {

constexpr std::chrono::seconds kAutoRefreshInterval{300};
// The window is drawn at least this often, so that expiry and the refresh run while idle.
constexpr std::chrono::milliseconds kIdleRedraw{1000};
// While the desktop's viewer has not said whether it showed a label, the window looks again
// this often, so that the dialog tells the cashier as soon as it knows.
constexpr std::chrono::milliseconds kOpenerLook{100};

bool session_expired(const RetailApp& app) {
  // The clock reads the largest value before 1970, so such a reading expires every session.
  return app.sale_scope && app.clock.unix_seconds() >= app.sale_scope->expires_at;
}

}  // namespace

bool install_new_catalogue(RetailApp& app) {
  if (!install_built_catalogue(app)) return false;
  card_follow_catalogue(card_of(app), *catalogue_of(app).catalog);
  start_photo_preload(app);
  return true;
}

FrameRules apply_frame_rules(RetailApp& app, platform::UiContext& ui) {
  begin_photo_frame(photos_of(app));
  poll_worker_events(app);
  leave_lost_store(app);
  install_new_catalogue(app);
  poll_photo_events(app, ui);

  FrameRules rules;
  if (session_expired(app)) {
    rules.session_expired = true;
    // A busy main worker or checkout finishes first; the frame shows the session check meanwhile.
    if (!main_busy(app) && !payment_of(app).checkout_busy) {
      end_session(app, std::string(text::session_expired));
      // Quiet: the line keeps the expiry; a sign-out the worker cannot take now is made up for
      // by the next start, which finds the session expired.
      send_worker_command(app, worker::command::SignOut{}, WhenRefused::StayQuiet);
    }
  }

  // An expired session waiting for its reset imports nothing.
  if (!rules.session_expired && settings_of(app).auto_refresh && !main_busy(app) && app.sale_scope &&
      app.clock.monotonic() - catalogue_kept_of(app).last_auto_refresh >= kAutoRefreshInterval)
    request_catalog_refresh(app);
  // The open sales window's list when it is due; an expired session shows no window.
  if (!rules.session_expired) refresh_recent_sales(app);

  ui.request_redraw_after(pdf_opening_pending(labels_of(app)) ? kOpenerLook : kIdleRedraw);
  check_state(app);
  return rules;
}

}  // namespace brovik::app
