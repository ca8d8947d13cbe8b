#include "api/yandex_login.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "api/api_client.hpp"
#include "api/texts.hpp"
#include "model/json/json.hpp"
#include "model/secret_json.hpp"
#include "platform/child_kinds.hpp"
#include "platform/input_line.hpp"
#include "platform/login_window.hpp"
#include "platform/random.hpp"
#include "platform/stream_sinks.hpp"
#include "platform/test_seams.hpp"
#include "platform/url.hpp"

namespace brovik::api {
namespace {

constexpr std::string_view kYandexAuthorize = "https://oauth.yandex.ru/authorize";
// The workstation's application at Yandex ID.
constexpr std::string_view kYandexClientId = "8f1b2c3d4e5f60718293a4b5c6d7e8f9";
constexpr std::array<std::string_view, 6> kYandexHosts{"oauth.yandex.ru",    "passport.yandex.ru", "oauth.yandex.com",
                                                       "passport.yandex.com", "id.yandex.ru",       "sso.yandex.ru"};
constexpr std::size_t kMaxAuthCode = 2'048;
constexpr std::size_t kStateBytes = 32;
constexpr std::size_t kInputCap = 8'192;
constexpr int kWidth = 560;
constexpr int kHeight = 760;

void form_encode(std::string& out, std::string_view text) {
  constexpr char hex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '*') {
      out.push_back(c);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(hex[b >> 4]);
      out.push_back(hex[b & 15]);
    }
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// application/x-www-form-urlencoded: "+" is a blank, "%XX" a byte; a bad escape stays as it is.
std::string form_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() + 0 && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string hex_token(const std::array<std::uint8_t, kStateBytes>& bytes) {
  constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
  return out;
}

LoginVerdict return_page_verdict(const platform::UrlParts& url, std::string_view state) {
  if (url.user || url.password || url.fragment) return AbortLogin{};
  std::vector<std::string> states;
  std::vector<std::string> codes;
  std::string_view query = url.query ? std::string_view(*url.query) : std::string_view();
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    const std::string name = form_decode(pair.substr(0, eq));
    std::string value = eq == std::string_view::npos ? std::string() : form_decode(pair.substr(eq + 1));
    if (name == "state") states.push_back(std::move(value));
    if (name == "code") codes.push_back(std::move(value));
  }
  if (states.size() != 1 || states[0] != state || codes.size() != 1 || codes[0].empty() || codes[0].size() > kMaxAuthCode)
    return AbortLogin{};
  return Proof{Secret(std::move(codes[0])), Secret(state)};
}

bool valid_state_line(std::string_view line) {
  return line.size() == 2 * kStateBytes &&
         std::all_of(line.begin(), line.end(), [](char c) { return hex_value(c) >= 0; });
}

}  // namespace

LoginPages login_pages() {
  LoginPages pages;
  auto service = build_api_client();
  const std::string service_origin =
      service ? service->default_address : std::string(built_in_server_address());
  pages.return_page = service_origin + "/application/";
  if (auto stand_in = platform::test_yandex_origin()) {
    const auto url = platform::parse_absolute_url(*stand_in);
    pages.authorize = *stand_in + "/authorize";
    pages.hosts = {url->host};
    pages.port = url->port.value_or(443);
    return pages;
  }
  pages.authorize = std::string(kYandexAuthorize);
  pages.hosts.assign(kYandexHosts.begin(), kYandexHosts.end());
  return pages;
}

std::string authorization_address(const LoginPages& pages, std::string_view state) {
  std::string address = pages.authorize + "?response_type=code&client_id=";
  form_encode(address, kYandexClientId);
  address += "&redirect_uri=";
  form_encode(address, pages.return_page);
  address += "&state=";
  form_encode(address, state);
  return address;
}

LoginVerdict classify_login_navigation(std::string_view address, std::string_view state, const LoginPages& pages) {
  const auto url = platform::parse_absolute_url(address);
  if (!url) return Navigation::Block;
  const auto back = platform::parse_absolute_url(pages.return_page);
  if (back && origin_of(*url) == origin_of(*back) && url->path == back->path) return return_page_verdict(*url, state);
  const bool allowed = url->scheme == "https" && url->port.value_or(443) == pages.port && !url->user &&
                       !url->password &&
                       std::find(pages.hosts.begin(), pages.hosts.end(), url->host) != pages.hosts.end();
  return allowed ? Navigation::Allow : Navigation::Block;
}

Result<Secret, SignInError> run_yandex_login() {
  auto child = platform::own_child_command(platform::ChildKind::YandexAuth);
  if (!child) return fail(SignInError::message(text::yandex_no_program));
  return run_yandex_login_with(*child);
}

Result<Secret, SignInError> run_yandex_login_with(const platform::ChildCommand& child) {
  std::array<std::uint8_t, kStateBytes> bytes{};
  if (!platform::random_bytes(bytes)) return fail(SignInError::message(text::yandex_no_random));
  const Secret state(hex_token(bytes));
  wipe_bytes(bytes.data(), bytes.size());

  auto ran = platform::run_child_job(child, platform::child_job_limits(platform::ChildKind::YandexAuth),
                                     Secret(std::string(state.view()) + "\n"));
  if (!ran) {
    switch (ran.error().step) {
      case platform::ChildJobStep::Start:
        return fail(SignInError::message(text::yandex_window_failed));
      case platform::ChildJobStep::WriteRequest:
        return fail(SignInError::message(text::yandex_not_started));
      case platform::ChildJobStep::ReadReply:
        return fail(SignInError::message(text::yandex_reply_unreadable));
    }
  }
  const platform::ChildJobOutcome& outcome = *ran;
  if (!outcome.clean()) return fail(SignInError::message(text::yandex_cancelled));
  auto proof = json::from_json_bytes<Proof>(outcome.reply.view());
  if (!proof) return fail(json::format_failure(proof.error()));
  if (proof->state != state || proof->code.empty() || proof->code.size() > kMaxAuthCode)
    return fail(SignInError::session_invalid());
  return std::move(proof->code);
}

Result<int, SignInError> yandex_auth_child_main() {
  auto line = platform::read_input_line(kInputCap);
  if (!line) return fail(SignInError::session_invalid());
  std::string_view state = line->view();
  while (!state.empty() && state.back() == '\n') state.remove_suffix(1);
  if (!valid_state_line(state)) return fail(SignInError::session_invalid());

  const LoginPages pages = login_pages();
  platform::LoginWindowOptions options;
  options.title = std::string(text::yandex_window_title);
  options.width = kWidth;
  options.height = kHeight;
  options.address = authorization_address(pages, state);
  options.deadline = platform::test_deadline(platform::deadline_name::yandex_auth, std::chrono::seconds(300));
  if (platform::test_yandex_origin())
    if (auto stand_in = platform::test_service_override()) options.extra_ca_file = stand_in->extra_ca_file;

  std::optional<Proof> proof;
  const auto navigation = [&](std::string_view address) {
    LoginVerdict verdict = classify_login_navigation(address, state, pages);
    if (const auto* nav = std::get_if<Navigation>(&verdict))
      return *nav == Navigation::Allow ? platform::NavigationVerdict::Allow : platform::NavigationVerdict::Block;
    if (auto* got = std::get_if<Proof>(&verdict)) proof = std::move(*got);
    return platform::NavigationVerdict::Finish;
  };
  auto ended = platform::run_login_window(options, navigation);
  if (!ended) {
    return fail(SignInError::message(ended.error() == platform::LoginWindowFailure::NoWindow
                                         ? text::yandex_window_failed
                                         : text::yandex_web_view_failed));
  }
  if (*ended != platform::LoginWindowEnd::Finished || !proof) return 1;
  platform::StdoutSink out;
  if (!json::write_json_to(out, *proof)) return 1;
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace brovik::api
