#include "support/private_cups.hpp"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/programs.hpp"
#include "support/run_program.hpp"

namespace brovik::testing {
namespace {

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool succeeds(std::string_view tool, const std::vector<std::string>& args) {
  return run_tool(tool, args).exit.code == 0;
}

}  // namespace

PrivateCups::PrivateCups() {
  const auto& dir = folder_.path();
  // cupsd runs its filters as the user lp: the queue's folders and the printers' files must
  // be reachable for it.
  ::chmod(dir.c_str(), 0777);
  for (const char* sub : {"spool", "cache", "state", "log"}) std::filesystem::create_directory(dir / sub);
  const std::string socket = (dir / "cups.sock").string();
  write_file(dir / "cupsd.conf",
             "Listen " + socket +
                 "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                 "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n");
  write_file(dir / "cups-files.conf", "FileDevice Yes\nServerRoot " + dir.string() + "\nCacheDir " +
                                          (dir / "cache").string() + "\nStateDir " + (dir / "state").string() +
                                          "\nRequestRoot " + (dir / "spool").string() + "\nTempDir " +
                                          (dir / "spool").string() + "\nErrorLog " +
                                          (dir / "log" / "error_log").string() + "\nAccessLog " +
                                          (dir / "log" / "access_log").string() + "\nPageLog " +
                                          (dir / "log" / "page_log").string() + "\n");
  const std::vector<std::string> args{"-f", "-c", (dir / "cupsd.conf").string(), "-s",
                                      (dir / "cups-files.conf").string()};
  auto started = platform::ChildProcess::start(program_path("cupsd"), args, platform::ProcessGroup::Own);
  if (!started) {
    ADD_FAILURE() << "cupsd could not be started";
    return;
  }
  cupsd_ = std::make_unique<platform::ChildProcess>(std::move(started).value());
  server_env_ = std::make_unique<ScopedEnv>("CUPS_SERVER", socket);
  // Answering lpstat means it listens and has read its configuration.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < give_up) {
    if (std::filesystem::exists(socket) && succeeds("lpstat", {"-r"})) {
      running_ = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "cupsd did not answer";
}

PrivateCups::~PrivateCups() {
  server_env_.reset();
  cupsd_.reset();  // ends cupsd and the filters it started
}

std::filesystem::path PrivateCups::add_pdf_printer(const std::string& name) {
  const std::filesystem::path out = folder_.path() / ("printer-" + std::to_string(std::hash<std::string>{}(name)) + ".pdf");
  const bool added = succeeds("lpadmin", {"-p", name, "-E", "-v", "file://" + out.string(), "-P",
                                          "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"});
  EXPECT_TRUE(added) << "lpadmin could not add " << name;
  return out;
}

std::filesystem::path PrivateCups::job_document(int job) const {
  char name[32];
  std::snprintf(name, sizeof name, "d%05d-001", job);
  return folder_.path() / "spool" / name;
}

std::string PrivateCups::printed(const std::filesystem::path& file) {
  // The queue writes the file while the job runs: it is whole once no job is left unfinished.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < give_up) {
    const ProgramRun pending = run_tool("lpstat", {"-W", "not-completed", "-o"});
    if (pending.exit.code == 0 && pending.output.empty() && std::filesystem::exists(file)) return read_file(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The printers' files lie in the server's folder, beside its log.
  ADD_FAILURE() << "nothing printed to " << file << "; the server's log:\n"
                << read_file(file.parent_path() / "log" / "error_log");
  return {};
}

}  // namespace brovik::testing
