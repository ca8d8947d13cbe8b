#pragma once
// The stand-in registers of tests/stand_ins, as the tests of the drivers, the receipt job and
// the fiscal job use them: each in a temporary folder of its own with its state, log and knobs
// files. The ATOL library and the Shtrih-M driver host are reached through the environment
// they read at every call; the VikiDriver service and the Evotor register are real servers on
// loopback, ended with their handles.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/json/json.hpp"
#include "support/loopback_server.hpp"
#include "support/temp_folder.hpp"

namespace brovik::testing {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline std::string now_text() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

// What the register's state file says, read with the program's own JSON reader.
class RegisterState {
 public:
  explicit RegisterState(const std::filesystem::path& file) {
    auto value = json::from_json_text<json::JsonValue>(read_file(file));
    if (value) value_ = std::move(*value);
  }
  // Documents of that kind ("sale", "open_shift", ...).
  std::size_t documents(std::string_view kind = "sale") const {
    const auto* docs = member(value_, "documents");
    std::size_t n = 0;
    if (docs != nullptr && docs->array() != nullptr)
      for (const auto& d : *docs->array())
        if (const auto* k = member(d, "kind"); k != nullptr && k->string() != nullptr && *k->string() == kind) ++n;
    return n;
  }
  // Whether the last document's paper came out.
  bool last_printed() const {
    const auto* docs = member(value_, "documents");
    if (docs == nullptr || docs->array() == nullptr || docs->array()->empty()) return false;
    const auto* printed = member(docs->array()->back(), "printed");
    return printed != nullptr && printed->boolean() != nullptr && *printed->boolean();
  }
  // What the last document's paper shows as its fiscal sign and shift number: what a cashier
  // reads off the printed receipt.
  std::string last_fiscal_sign() const {
    const json::JsonValue* sign = last_document_member("fiscal_sign");
    return sign != nullptr && sign->string() != nullptr ? *sign->string() : std::string();
  }
  std::uint64_t last_shift() const {
    const json::JsonValue* shift = last_document_member("shift");
    return shift != nullptr && shift->number() != nullptr ? shift->number()->u : 0;
  }
  bool receipt_open() const {
    const auto* open = member(value_, "open_receipt");
    return open != nullptr && !open->is_null();
  }
  std::uint64_t last_document() const {
    const auto* n = member(value_, "document_number");
    return n != nullptr && n->number() != nullptr ? n->number()->u : 0;
  }

 private:
  const json::JsonValue* last_document_member(std::string_view key) const {
    const auto* docs = member(value_, "documents");
    if (docs == nullptr || docs->array() == nullptr || docs->array()->empty()) return nullptr;
    return member(docs->array()->back(), key);
  }
  static const json::JsonValue* member(const json::JsonValue& v, std::string_view key) {
    if (v.object() == nullptr) return nullptr;
    const auto it = v.object()->find(key);
    return it == v.object()->end() ? nullptr : &it->second;
  }
  json::JsonValue value_;
};

// The state of a register with its shift open since now; `more` adds keys ("\"paper\":false").
inline std::string open_shift_state(std::string_view more = {}) {
  std::string s = R"({"shift":{"open":true,"number":1,"opened_at":)" + now_text() + "}";
  if (!more.empty()) s += "," + std::string(more);
  return s + "}";
}

// Files of one stand-in register.
class StandInFiles {
 public:
  StandInFiles() = default;
  StandInFiles(const StandInFiles&) = delete;
  StandInFiles& operator=(const StandInFiles&) = delete;
  virtual ~StandInFiles() = default;
  const std::filesystem::path& folder() const { return folder_.path(); }
  std::filesystem::path state() const { return folder() / "state.json"; }
  std::filesystem::path log() const { return folder() / "log.jsonl"; }
  std::filesystem::path knobs() const { return folder() / "knobs.json"; }

  void set_state(std::string_view json) const { write_file(state(), json); }
  // Loads paper into the register, or takes it out, keeping everything else it remembers.
  void set_paper(bool paper) const {
    std::string text = read_file(state());
    const std::size_t key = text.find("\"paper\"");
    if (key == std::string::npos) return ADD_FAILURE() << "no paper in the state";
    const std::size_t value = text.find_first_of("tf", key + 7);
    const std::size_t end = text.find_first_of(",}\n", value);
    text.replace(value, end - value, paper ? "true" : "false");
    set_state(text);
  }
  void set_knobs(std::string_view json) const { write_file(knobs(), json); }
  RegisterState read_state() const { return RegisterState(state()); }
  std::string read_log() const { return read_file(log()); }
  // How many logged calls or requests name `what` (an export, or a path in quotes).
  std::size_t logged(std::string_view what) const {
    const std::string log = read_log();
    std::size_t n = 0;
    for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + what.size())) ++n;
    return n;
  }

 private:
  TempFolder folder_;
};

// The ATOL library's stand-in, libfptr10.so, with its files named in the environment.
class AtolStandIn : public StandInFiles {
 public:
  AtolStandIn()
      : state_env_("BROVIK_ATOL_STATE", state().string()),
        log_env_("BROVIK_ATOL_LOG", log().string()),
        knobs_env_("BROVIK_ATOL_KNOBS", knobs().string()) {
    set_state(open_shift_state());
  }
  static std::string library() { return BROVIK_ATOL_STAND_IN; }
  static std::string serial() { return "00106700000001"; }
  // One of the variants that lack one export.
  static std::string library_without(std::string_view export_name) {
    return std::string(BROVIK_ATOL_STAND_IN_VARIANTS) + "/" + std::string(export_name) + "/libfptr10.so";
  }

 private:
  ScopedEnv state_env_;
  ScopedEnv log_env_;
  ScopedEnv knobs_env_;
};

// The VikiDriver service's stand-in, serving until the object goes. A test may stop the service
// and start it again on its port, with its state, log and knobs: meanwhile the port is held (a
// `PortHolder`), so that the intents naming it still reach it afterwards, and the kernel refuses
// every connection, as to a service that has stopped.
class VikiStandIn : public StandInFiles {
 public:
  VikiStandIn() : server_(arguments(0)), port_(server_.port()) { set_state(open_shift_state()); }
  std::uint16_t port() const { return port_; }
  static std::string serial() { return "0491000000001"; }

  // True once the service has ended with its port held.
  bool stop() {
    if (port_ == 0) return false;
    holder_ = PortHolder(port_);
    if (!holder_.holds()) return false;
    server_ = LoopbackServer();  // ended and reaped: its listener is closed
    return true;
  }
  // True once it serves on its port again.
  bool serve_again() {
    server_ = LoopbackServer(arguments(port_));
    holder_ = PortHolder();
    return server_.port() == port_;
  }

 private:
  std::vector<std::string> arguments(std::uint16_t port) const {
    return {BROVIK_VIKI_STAND_IN, "--state", state().string(), "--log", log().string(), "--knobs", knobs().string(),
            "--host", "127.0.0.1", "--port", std::to_string(port), "--reuse-port"};
  }

  LoopbackServer server_;
  std::uint16_t port_;
  PortHolder holder_;
};

// The Evotor register's stand-in on the register's fixed port 54345, on a loopback address of
// its own (127.x.y.z, tried afresh while the port is taken there), serving until the object goes.
class EvotorStandIn : public StandInFiles {
 public:
  EvotorStandIn() {
    set_state(open_shift_state());
    std::random_device random;
    for (int attempt = 0; attempt < 8 && port_ == 0; ++attempt) {
      const unsigned pick = random();
      host_ = "127." + std::to_string(1 + pick % 250) + "." + std::to_string((pick >> 8) % 256) + "." +
              std::to_string(2 + (pick >> 16) % 250);
      server_ = std::make_unique<LoopbackServer>(std::vector<std::string>{
          BROVIK_EVOTOR_STAND_IN, "--state", state().string(), "--log", log().string(), "--knobs", knobs().string(),
          "--host", host_, "--port", "54345"});
      port_ = server_->port();
    }
  }
  const std::string& host() const { return host_; }  // empty when it did not start
  bool started() const { return port_ != 0; }
  static std::string serial() { return "00307900000001"; }

 private:
  std::string host_;
  std::unique_ptr<LoopbackServer> server_;
  std::uint16_t port_ = 0;
};

// The Shtrih-M driver host's stand-in: the program the fiscal job starts for a Shtrih-M
// register, named in the environment with its files.
class ShtrihStandIn : public StandInFiles {
 public:
  ShtrihStandIn()
      : host_env_("BROVIK_SHTRIH_HOST", std::string(BROVIK_SHTRIH_STAND_IN)),
        state_env_("BROVIK_SHTRIH_STATE", state().string()),
        log_env_("BROVIK_SHTRIH_LOG", log().string()),
        knobs_env_("BROVIK_SHTRIH_KNOBS", knobs().string()) {
    set_state(open_shift_state());
  }
  static std::string serial() { return "0012345678901"; }

 private:
  ScopedEnv host_env_;
  ScopedEnv state_env_;
  ScopedEnv log_env_;
  ScopedEnv knobs_env_;
};

}  // namespace brovik::testing
