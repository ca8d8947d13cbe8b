#pragma once
// The stand-in Brovik web service (tests/stand_ins/web) started by the test itself: a fresh
// test CA, the server on a free loopback port, the workstation pointed at it through
// BROVIK_TEST_SERVICE for the life of the object. The server ends with the object (and with
// the test process: it exits when its standard input closes). Control requests (knobs, the
// request log, the state) go to its plain-HTTP control port on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/json/json.hpp"
#include "model/json/value.hpp"
#include "platform/child_job.hpp"
#include "platform/child_process.hpp"
#include "platform/http_client.hpp"
#include "support/temp_folder.hpp"

namespace brovik::testing {

// One request as the stand-in logged it.
struct LoggedRequest {
  std::string method;
  std::string path;
  std::string query;  // as sent, without its "?"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::uint64_t connection = 0;             // the stand-in's number of the connection
  std::uint64_t request_on_connection = 0;  // 1 for a connection's first request
  std::uint64_t status = 0;                 // 0 when no answer was given
  std::string outcome;                      // "answered", "dropped before the service acted", ...
  std::optional<std::string> header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
      if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          }))
        return v;
    }
    return std::nullopt;
  }
};

inline std::string base64_decode(std::string_view in) {
  const auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (const char c : in) {
    const int v = value(c);
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

class WebStandIn {
 public:
  WebStandIn() {
    const auto ca = run({std::string(BROVIK_SOURCE_DIR) + "/tests/support/make_test_ca.sh", folder_.path()});
    if (!ca) {
      ADD_FAILURE() << "make_test_ca.sh failed";
      return;
    }
    const auto port_file = folder_.path() / "port.json";
    std::vector<std::string> args{std::string(BROVIK_SOURCE_DIR) + "/tests/stand_ins/web/standin.py",
                                  "--cert-dir", folder_.path(), "--port", "0", "--control-port", "0",
                                  "--port-file", port_file, "--exit-on-stdin-eof"};
    auto started = platform::ChildProcess::start("/usr/bin/python3", args, platform::ProcessGroup::Own);
    if (!started) {
      ADD_FAILURE() << "the stand-in did not start";
      return;
    }
    server_ = std::make_unique<platform::ChildProcess>(std::move(started).value());
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(port_file) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(port_file);
    std::stringstream text;
    text << in.rdbuf();
    auto info = json::from_json_bytes<json::JsonValue>(text.str());
    if (!info || info->object() == nullptr) {
      ADD_FAILURE() << "no port file from the stand-in";
      return;
    }
    port_ = number(*info, "port");
    control_port_ = number(*info, "control_port");
    service_env_ = std::make_unique<ScopedEnv>("BROVIK_TEST_SERVICE", origin() + " " + ca_file().string());
    platform::HttpClientConfig config;
    config.total_timeout = std::chrono::seconds(60);
    config.connect_timeout = std::chrono::seconds(10);
    config.body_cap = 256u << 20;
    config.proxy = platform::ProxyPolicy::None;
    config.protocols = "http";
    control_ = std::make_unique<platform::HttpClient>(platform::HttpClient::build(config).value());
  }

  bool ok() const { return port_ != 0 && control_port_ != 0; }
  std::uint64_t port() const { return port_; }
  std::string origin() const { return "https://localhost:" + std::to_string(port_); }
  std::filesystem::path ca_file() const { return folder_.path() / "ca.pem"; }

  // A control request; the answer's JSON (null when it did not come or did not parse).
  json::JsonValue control(platform::HttpMethod method, std::string_view path, std::string_view body = "") {
    platform::HttpRequest request;
    request.method = method;
    request.url = "http://127.0.0.1:" + std::to_string(control_port_) + "/__test/" + std::string(path);
    request.body = Secret(body);
    auto answer = control_->send(std::move(request));
    if (!answer || answer->status != 200) {
      ADD_FAILURE() << "control request " << path << " failed";
      return {};
    }
    auto value = json::from_json_bytes<json::JsonValue>(answer->body);
    return value ? std::move(value).value() : json::JsonValue{};
  }
  void post(std::string_view path, std::string_view body) { control(platform::HttpMethod::Post, path, body); }
  void knob(std::string_view knob_json) { post("knobs", knob_json); }
  void clear_knobs() { post("knobs/clear", "{}"); }

  // Every request logged since the start (or the last `forget_log`), in order.
  std::vector<LoggedRequest> log() {
    std::vector<LoggedRequest> out;
    const json::JsonValue answer = control(platform::HttpMethod::Get, "log?since=" + std::to_string(since_));
    const auto* object = answer.object();
    if (object == nullptr) return out;
    const auto requests = object->find("requests");
    if (requests == object->end() || requests->second.array() == nullptr) return out;
    for (const json::JsonValue& r : *requests->second.array()) {
      LoggedRequest logged;
      logged.method = text(r, "method");
      logged.path = text(r, "path");
      logged.query = text(r, "query");
      logged.body = base64_decode(text(r, "body_base64"));
      logged.connection = number(r, "connection");
      logged.request_on_connection = number(r, "request_on_connection");
      logged.status = number(r, "status");
      logged.outcome = text(r, "outcome");
      if (const auto* o = r.object(); o != nullptr) {
        if (const auto h = o->find("headers"); h != o->end() && h->second.array() != nullptr)
          for (const json::JsonValue& pair : *h->second.array())
            if (const auto* a = pair.array(); a != nullptr && a->size() == 2 && (*a)[0].string() && (*a)[1].string())
              logged.headers.emplace_back(*(*a)[0].string(), *(*a)[1].string());
      }
      out.push_back(std::move(logged));
    }
    return out;
  }
  // Later calls of `log` show only the requests from now on.
  void forget_log() {
    const json::JsonValue answer = control(platform::HttpMethod::Get, "log");
    if (const auto* o = answer.object())
      if (const auto r = o->find("requests"); r != o->end() && r->second.array() && !r->second.array()->empty())
        since_ = number(r->second.array()->back(), "seq");
  }

 private:
  static std::uint64_t number(const json::JsonValue& v, std::string_view key) {
    const auto* o = v.object();
    if (o == nullptr) return 0;
    const auto it = o->find(key);
    if (it == o->end() || it->second.number() == nullptr) return 0;
    return it->second.number()->u;
  }
  static std::string text(const json::JsonValue& v, std::string_view key) {
    const auto* o = v.object();
    if (o == nullptr) return {};
    const auto it = o->find(key);
    return it == o->end() || it->second.string() == nullptr ? std::string() : *it->second.string();
  }
  static bool run(std::vector<std::string> command) {
    platform::ChildJobLimits limits;
    limits.deadline = std::chrono::seconds(60);
    limits.poll = std::chrono::milliseconds(10);
    limits.reply_cap = 1 << 16;
    const std::string program = command.front();
    command.erase(command.begin());
    auto done = platform::run_child_job({program, std::move(command)}, limits, Secret());
    return done.has_value() && done->clean();
  }

  TempFolder folder_;
  std::unique_ptr<platform::ChildProcess> server_;
  std::uint64_t port_ = 0;
  std::uint64_t control_port_ = 0;
  std::uint64_t since_ = 0;
  std::unique_ptr<ScopedEnv> service_env_;
  std::unique_ptr<platform::HttpClient> control_;
};

}  // namespace brovik::testing
