#pragma once
// A shared library loaded at run time from a path the user configured (the register vendor's
// driver), and the addresses of its exports. The library is unloaded when its owner goes.
#include <filesystem>
#include <string>

#include "base/result.hpp"

namespace brovik::platform {

// The path with every link and "." or ".." resolved, when it names an existing regular file;
// the system's error number otherwise (EISDIR for a folder or another kind of file).
Result<std::filesystem::path, int> canonical_regular_file(const std::filesystem::path& path);

class DynamicLibrary {
 public:
  // Loads the library with every symbol bound at once, kept to itself (not made global for
  // libraries loaded later). Fails with the loader's message, for a debugger: no user sees it.
  static Result<DynamicLibrary, std::string> load(const std::filesystem::path& path);
  // The same for a library that stays loaded to the end of the process, whatever becomes of
  // its owner: one that registers itself with the process (GTK's types, the GL driver).
  static Result<DynamicLibrary, std::string> load_for_process(const std::filesystem::path& path);

  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  ~DynamicLibrary();

  // The export's address, or null when the library has no such export.
  void* symbol(const char* name) const;

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
};

}  // namespace brovik::platform
