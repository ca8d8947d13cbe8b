#pragma once
// A throwaway certificate authority made with openssl for the run, and the loopback web
// server of http_stand_in.py, started as a real child and killed with its handle.
#include <poll.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/child_job.hpp"
#include "platform/child_process.hpp"
#include "support/loopback_server.hpp"
#include "support/temp_folder.hpp"

namespace brovik::testing {

class TestCertificates {
 public:
  // A CA, a server certificate it signs for some.test.host, localhost and 127.0.0.1, and a
  // second CA that signs nothing of ours.
  TestCertificates() {
    ok_ = make_ca("ca") && make_ca("other-ca") && make_server();
  }
  bool ok() const { return ok_; }
  std::filesystem::path ca() const { return file("ca.pem"); }
  std::filesystem::path other_ca() const { return file("other-ca.pem"); }
  std::filesystem::path server_cert() const { return file("server.pem"); }
  std::filesystem::path server_key() const { return file("server.key"); }

 private:
  std::filesystem::path file(const char* name) const { return folder_.path() / name; }

  static bool openssl(std::vector<std::string> args) {
    platform::ChildJobLimits limits;
    limits.deadline = std::chrono::seconds(60);
    limits.poll = std::chrono::milliseconds(10);
    limits.reply_cap = 1 << 16;
    auto run = platform::run_child_job({"/usr/bin/openssl", std::move(args)}, limits, Secret());
    return run.has_value() && run->clean();
  }

  bool make_ca(const std::string& name) {
    return openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    file((name + ".key").c_str()), "-out", file((name + ".pem").c_str()), "-days", "2", "-subj",
                    "/CN=Brovik test " + name, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                    "keyUsage=critical,keyCertSign,cRLSign"});
  }

  bool make_server() {
    std::ofstream(file("server.ext")) << "subjectAltName=DNS:some.test.host,DNS:localhost,IP:127.0.0.1\n"
                                         "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    return openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    server_key(), "-out", file("server.csr"), "-subj", "/CN=some.test.host"}) &&
           openssl({"x509", "-req", "-in", file("server.csr"), "-CA", ca(), "-CAkey", file("ca.key"), "-set_serial",
                    "1", "-days", "2", "-extfile", file("server.ext"), "-out", server_cert()});
  }

  TempFolder folder_;
  bool ok_ = false;
};

class StandInServer {
 public:
  // Over TLS with `certs`, else plain HTTP.
  explicit StandInServer(const TestCertificates* certs) : server_(arguments(certs)) {}
  std::uint16_t port() const { return server_.port(); }

 private:
  static std::vector<std::string> arguments(const TestCertificates* certs) {
    std::vector<std::string> args{BROVIK_HTTP_STAND_IN};
    if (certs != nullptr) {
      args.push_back(certs->server_cert());
      args.push_back(certs->server_key());
    }
    return args;
  }
  LoopbackServer server_;
};

// A loopback socket that takes connections into its backlog and never answers.
class SilentListener {
 public:
  SilentListener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd_.get(), reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_.get(), 8) != 0 ||
        ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    port_ = ntohs(addr.sin_port);
  }
  std::uint16_t port() const { return port_; }
  // Stops listening: connections to the port are refused from now on.
  void close() { fd_.reset(); }

 private:
  platform::UniqueFd fd_;
  std::uint16_t port_ = 0;
};

}  // namespace brovik::testing
