#pragma once
// What the window draws, screen by screen, into the current toolkit window. Every function runs
// on the window's thread inside a frame, reads the application state and writes back only what
// the cashier changed; a command goes out through the senders and its answer comes back through
// the event pump in a later frame.
#include <cstdint>

namespace brovik::app {

struct RetailApp;

// Welcome and sign-in.
void show_welcome_panel(RetailApp& app);
// The sign-in form, or with a session the connection block in a card.
void show_login_screen(RetailApp& app);

// The frame around the screens.
void show_header(RetailApp& app);
void show_status_bar(const RetailApp& app);
void show_navigation(RetailApp& app);
void show_connection_block(RetailApp& app);
void show_settings_tabs(std::uint8_t& settings_tab);

// The central panel while signed in, and the shift screen's parts.
void show_central_section(RetailApp& app);
void show_shift_controls(RetailApp& app);
void show_operator_password(RetailApp& app);

// The whole central panel while an expired session is being closed.
void show_session_check();

}  // namespace brovik::app
