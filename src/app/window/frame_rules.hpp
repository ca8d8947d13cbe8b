#pragma once
// The rules every frame applies before anything is drawn: the workers' events, the photo
// events, the session's expiry and the automatic catalogue refresh.
namespace brovik::platform {
class UiContext;
}

namespace brovik::app {

struct RetailApp;

struct FrameRules {
  // The session reached its expiry this frame: the central panel shows the session check,
  // and the photo window and the label dialog are not drawn.
  bool session_expired = false;
};

// The worker events, the photo events, the session's expiry, the automatic catalogue refresh
// and the redraw after one second (sooner while an opened label waits for its viewer), in
// this order. The window's `update` calls it first and
// then draws.
FrameRules apply_frame_rules(RetailApp& app, platform::UiContext& ui);

// The catalogue whose build has finished, installed with what follows it in the other features:
// the product card shows the new catalogue's copy of its product (none when it is gone), and the
// photo preload starts over the new products. True when one was installed.
bool install_new_catalogue(RetailApp& app);

// The print events waiting now and what the desktop's viewer made of a label opened in it,
// then the fiscal, checkout and main events, with the register and checkout follow-ups between
// them; each event goes to the feature that owns what it changes. Never waits.
void poll_worker_events(RetailApp& app);

}  // namespace brovik::app
