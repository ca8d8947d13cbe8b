#pragma once
// The loopback image server of photo_stand_in.py with a certificate authority of the run's
// own (tests/support/make_test_ca.sh) whose server certificate names the marketplace hosts of
// the build and the service's host, and the seam that lets the photo download reach it:
// BROVIK_TEST_PHOTO_SERVER admits 127.0.0.1, moves port 443 to the server's port and trusts
// the authority. Host names reach the download only through the
// tests' resolver, which answers 127.0.0.1 (or what a test gives), so no test resolves a real
// name or sends a packet beyond this machine.
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/service_origin.hpp"
#include "media/photo_download.hpp"
#include "media/photo_hosts.hpp"
#include "platform/child_job.hpp"
#include "platform/child_process.hpp"
#include "platform/http_client.hpp"
#include "support/started_daemon.hpp"
#include "support/temp_folder.hpp"

namespace brovik::testing {

inline const platform::IpAddress kLoopback = platform::IpAddress::v4(127, 0, 0, 1);

class PhotoStandIn {
 public:
  PhotoStandIn() {
    std::vector<std::string> args{BROVIK_MAKE_TEST_CA, (folder_.path() / "ca").string()};
    for (const auto host : build::photo_hosts) args.emplace_back(host);
    args.push_back(std::string(build::photo_host_family_prefix) + "7" +
                   std::string(build::photo_host_family_suffix));
    args.emplace_back(build::service_host);
    platform::ChildJobLimits limits;
    limits.deadline = std::chrono::seconds(60);
    limits.poll = std::chrono::milliseconds(10);
    limits.reply_cap = 1 << 16;
    auto made = platform::run_child_job({"/bin/bash", args}, limits, Secret());
    if (!made || !made->clean()) return;
    std::filesystem::create_directory(files());
    const std::vector<std::string> server_args{BROVIK_PHOTO_STAND_IN, (folder_.path() / "ca" / "server.pem").string(),
                                               (folder_.path() / "ca" / "server.key").string(), files().string()};
    // Its first line is the port.
    if (const auto line = start_daemon("/usr/bin/python3", server_args, server_)) port_ = static_cast<std::uint16_t>(std::atoi(line->c_str()));
  }

  bool ok() const { return port_ != 0; }
  std::uint16_t port() const { return port_; }
  std::filesystem::path ca() const { return folder_.path() / "ca" / "ca.pem"; }
  // BROVIK_TEST_PHOTO_SERVER's value for this server.
  std::string seam() const { return "127.0.0.1:" + std::to_string(port_) + " " + ca().string(); }

  // Serves `bytes` as /file/NAME (and the other paths of NAME).
  void put(const std::string& name, std::string_view bytes) const {
    std::ofstream(files() / name, std::ios::binary) << bytes;
  }
  void remove(const std::string& name) const { std::filesystem::remove(files() / name); }

  // A control path's answer, over loopback.
  std::string control(const std::string& path_and_query) const {
    platform::HttpClientConfig config;
    config.total_timeout = std::chrono::seconds(10);
    config.connect_timeout = std::chrono::seconds(5);
    config.body_cap = 1 << 16;
    config.proxy = platform::ProxyPolicy::None;
    config.extra_ca_file = ca();
    auto client = platform::HttpClient::build(config);
    if (!client) return {};
    platform::HttpRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(port_) + path_and_query;
    auto got = client->send(std::move(request));
    return got ? got->body : std::string();
  }

  // Waits (bounded) until `n` requests wait at `gate`.
  bool wait_for_held(const std::string& gate, int n = 1) const {
    for (int i = 0; i < 2000; ++i) {
      if (control("/__waiting?gate=" + gate) == std::to_string(n)) return true;
      usleep(5000);
    }
    return false;
  }
  void open_gate(const std::string& gate) const { control("/__open?gate=" + gate); }
  int requests_for(const std::string& name) const { return std::atoi(control("/__count?name=" + name).c_str()); }

 private:
  std::filesystem::path files() const { return folder_.path() / "files"; }

  TempFolder folder_;
  std::unique_ptr<platform::ChildProcess> server_;
  std::uint16_t port_ = 0;
};

// One stand-in for a whole suite, with its seam set for as long as it lives.
class PhotoServerSuite {
 public:
  PhotoServerSuite() : seam_("BROVIK_TEST_PHOTO_SERVER", server_.seam()) {}
  const PhotoStandIn& server() const { return server_; }

 private:
  PhotoStandIn server_;
  ScopedEnv seam_;
};

// Every host resolves to loopback, and nothing is asked of the system.
inline media::HostResolver loopback_resolver() {
  return [](const std::string&, std::uint16_t) -> Result<std::vector<platform::IpAddress>, int> {
    return std::vector<platform::IpAddress>{kLoopback};
  };
}

// Hosts answer from the table; any other name is not found.
inline media::HostResolver table_resolver(std::map<std::string, std::vector<platform::IpAddress>> table) {
  return [table = std::move(table)](const std::string& host, std::uint16_t) -> Result<std::vector<platform::IpAddress>, int> {
    const auto found = table.find(host);
    if (found == table.end()) return fail(-2);
    return found->second;
  };
}

}  // namespace brovik::testing
