#pragma once
// The folders of a test or benchmark program's own, made before anything can open one: HOME
// and the XDG base folders (data, configuration, cache, state, runtime) under one new temporary
// folder, and no session bus (the user's would lead to the user's keyring), so that neither the
// program nor any child it starts reads or writes the user's store, settings or keyring. A test
// that needs a folder or a bus of its own sets it over these (`temp_folder.hpp`,
// `private_keyring.hpp`). Made once at the start of main; everything under the folder is
// removed when it ends. It reports no failure through gtest, as `TempFolder` does: benchmarks
// that do not link it make one too.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace brovik::testing {

class OwnHome {
 public:
  OwnHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brovik-home-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) refuse("cannot make a temporary folder");
    folder_ = pattern;
    const struct {
      const char* variable;
      const char* folder;
    } homes[] = {{"HOME", "home"},          {"XDG_DATA_HOME", "data"},   {"XDG_CONFIG_HOME", "config"},
                 {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"}, {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& home : homes) {
      const std::filesystem::path path = folder_ / home.folder;
      // The user's alone, as a runtime folder must be.
      if (::mkdir(path.c_str(), 0700) != 0) refuse("cannot make its folders");
      setenv(home.variable, path.c_str(), 1);
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  }
  OwnHome(const OwnHome&) = delete;
  OwnHome& operator=(const OwnHome&) = delete;
  ~OwnHome() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  // Without folders of its own the program would reach the user's: it does not start.
  [[noreturn]] static void refuse(const char* why) {
    fprintf(stderr, "Error: a home of the program's own: %s\n", why);
    abort();
  }

  std::filesystem::path folder_;
};

}  // namespace brovik::testing
