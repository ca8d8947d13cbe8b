#pragma once
// Sign-in with Yandex ID. The parent (the main worker) starts the program's own executable
// as the "--yandex-auth" child with a fresh state token on its input, which it keeps open;
// the child shows Yandex's authorisation page in a window of its own, lets it go only to
// Yandex ID's sign-in hosts, catches the return to the web service's page and answers the
// authorisation code as a `Proof`. The parent then exchanges the code (`login_yandex`).
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/yandex_proof.hpp"
#include "base/result.hpp"
#include "base/secret.hpp"
#include "base/sign_in_error.hpp"
#include "platform/child_job.hpp"

namespace brovik::api {

// Where the sign-in may go: the return page (only compared with, never loaded) and the
// hosts of the sign-in pages, each on its port.
struct LoginPages {
  std::string authorize;    // the authorisation page, without the query
  std::string return_page;  // "https://host[:port]/application/"
  std::vector<std::string> hosts;
  std::uint16_t port = 443;
};

// Yandex ID's own pages and the web service's return page; under BROVIK_TEST_YANDEX the
// stand-in's page on loopback and the return page at the stand-in service.
LoginPages login_pages();

// The authorisation page with response_type, client_id, redirect_uri and state, form-encoded.
std::string authorization_address(const LoginPages& pages, std::string_view state);

struct AbortLogin {};
enum class Navigation { Allow, Block };
using LoginVerdict = std::variant<Navigation, Proof, AbortLogin>;

LoginVerdict classify_login_navigation(std::string_view address, std::string_view state, const LoginPages& pages);

// The parent's half: the authorisation code, or the failure. `child` is the program's own
// executable with "--yandex-auth" (tests give another program).
Result<Secret, SignInError> run_yandex_login();
Result<Secret, SignInError> run_yandex_login_with(const platform::ChildCommand& child);

// The child's whole process: a failure before the window runs (its text goes to standard
// error, exit code 1), or the exit code once it ran (0 with the proof written).
Result<int, SignInError> yandex_auth_child_main();

}  // namespace brovik::api
