#pragma once
// The frame around the features' screens: the header, the status bar, the navigation with the
// store choice, the section router. Every function runs on the window's thread inside a frame,
// reads the application state and writes only its own form fields; everything else goes through
// the actions, and a command's answer comes back through the event pump in a later frame. Each
// feature's screens are declared in its own header.
#include <cstdint>

namespace brovik::app {

struct RetailApp;

// The frame around the screens.
void show_header(RetailApp& app);
void show_status_bar(const RetailApp& app);
void show_navigation(RetailApp& app);

// The central panel while signed in: the section's screen.
void show_central_section(RetailApp& app);

// The whole central panel while an expired session is being closed.
void show_session_check();

}  // namespace brovik::app
