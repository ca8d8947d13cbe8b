// The shipped executable's modes and the desktop's libraries: a child job starts without
// WebKitGTK, GTK, GLFW, OpenGL or CUPS, which live in modules beside the executable and are
// loaded only by the modes that use them; the receipt and fiscal jobs need no module at all.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.hpp"
#include "support/run_program.hpp"
#include "support/temp_folder.hpp"

namespace brovik::fiscal::testing {
namespace {

using brovik::testing::TempFolder;

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits until the process sleeps in a read of a pipe, its request's (a mode may read it through
// a descriptor of its own), where every mode waits once the loader and the program's start are
// done: the loader reads files, never pipes.
bool waits_for_request(pid_t pid) {
  const std::filesystem::path process = "/proc/" + std::to_string(pid);
  for (int i = 0; i < 3000; ++i) {
    std::istringstream call(read_text(process / "syscall"));
    std::string number, fd;
    call >> number >> fd;
    std::error_code ec;
    if (number == "0" && fd.starts_with("0x") &&
        std::filesystem::read_symlink(process / "fd" / std::to_string(std::stoul(fd, nullptr, 16)), ec)
            .string()
            .starts_with("pipe:"))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(ExecutableModules, NoChildModeStartsWithTheDesktopLibraries) {
  const char* desktop[] = {"libwebkit2gtk-", "libgtk-3", "libglfw",     "libGL.so",   "libGLX",
                           "libOpenGL",      "libcups",  "libsecret-1", "libglib-2.0"};
  for (const char* mode : {"--receipt-job", "--fiscal-job", "--printer-job", "--render-label", "--yandex-auth"}) {
    SCOPED_TRACE(mode);
    const std::vector<std::string> args{mode};
    auto child = platform::ChildProcess::start(BROVIK_RETAIL, args, platform::ProcessGroup::Own);
    ASSERT_TRUE(child);
    ASSERT_TRUE(waits_for_request(child->pid())) << "the child never waited for its request";
    const std::string maps = read_text("/proc/" + std::to_string(child->pid()) + "/maps");
    EXPECT_NE(maps.find("libsqlite3"), std::string::npos) << "the maps were not read";
    for (const char* library : desktop) EXPECT_EQ(maps.find(library), std::string::npos) << library;
    child->input().reset();
    child->end();
  }
}

// The executable alone, copied to a folder without its modules: the receipt and fiscal jobs
// answer as ever, and a mode whose module is missing fails as its own failure.
TEST(ExecutableModules, ModesWithoutTheirModules) {
  TempFolder folder;
  const auto program = folder.path() / "brovik-retail";
  std::filesystem::copy_file(BROVIK_RETAIL, program);
  brovik::testing::ScopedEnv data("XDG_DATA_HOME", (folder.path() / "data").string());
  brovik::testing::ScopedEnv display("DISPLAY", std::nullopt);

  const auto fiscal = brovik::testing::run_program(program, {"--fiscal-job"}, "{}");
  EXPECT_EQ(fiscal.exit.code, 0);
  EXPECT_EQ(fiscal.output, R"({"state":null})");

  const auto receipt = brovik::testing::run_program(program, {"--receipt-job"}, "{}");
  EXPECT_EQ(receipt.exit.code, 0);
  EXPECT_FALSE(receipt.output.empty());

  const auto printers = brovik::testing::run_program(program, {"--printer-job"}, R"({"action":"List"})");
  EXPECT_EQ(printers.exit.code, 1);
  EXPECT_TRUE(printers.output.empty());

  // The main window says why on its "Error: " line, and leaves the single-instance lock free.
  const auto shell = brovik::testing::program_path("sh");
  for (int start = 0; start < 2; ++start) {
    const auto window = brovik::testing::run_program(shell, {"-c", "exec \"$0\" 2>&1", program.string()});
    EXPECT_EQ(window.exit.code, 1);
    EXPECT_TRUE(window.output.starts_with("Error: Не удалось открыть окно программы: ")) << window.output;
    EXPECT_NE(window.output.find("brovik-retail-window.so"), std::string::npos) << window.output;
  }
}

}  // namespace
}  // namespace brovik::fiscal::testing
