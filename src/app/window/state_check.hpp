#pragma once
// The rules the window's state keeps between frames, checked as the workers check theirs: after
// each frame's events and actions and after its drawing, in every build without NDEBUG (the
// tests' builds among them). A broken rule is a fault of the window's code: whatever the input
// (a worker's answer, a refreshed scope, what the store's file holds, an unreadable draft among
// it), the code keeps the rules.
#include <optional>
#include <string_view>

namespace brovik::app {

struct RetailApp;

// The first rule `app` breaks, named; none when it keeps them all:
// - a session exactly while the scope is present, and the store connection with it;
// - a selected store only in a session, and one of the scope's stores (while the store choice
//   is open: a store a refreshed scope dropped is left at the next frame);
// - without a session, the sign-in page and no session worker's command out;
// - the main worker's commands out at most what its channel and its hands hold;
// - a register command out only for the store whose panel is shown.
std::optional<std::string_view> broken_state_rule(const RetailApp& app);

// Stops the program at a broken rule, naming it; does nothing in builds with NDEBUG.
void check_state(const RetailApp& app);

}  // namespace brovik::app
