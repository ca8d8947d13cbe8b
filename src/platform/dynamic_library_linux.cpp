#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/dynamic_library.hpp"

namespace brovik::platform {

Result<std::filesystem::path, int> canonical_regular_file(const std::filesystem::path& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return fail(errno);
  struct stat st {};
  if (::stat(resolved.get(), &st) != 0) return fail(errno);
  if (!S_ISREG(st.st_mode)) return fail(EISDIR);
  return std::filesystem::path(resolved.get());
}

namespace {

Result<void*, std::string> open_library(const std::filesystem::path& path, int flags) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | flags);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    return fail(std::string(why != nullptr ? why : "dlopen failed"));
  }
  return handle;
}

}  // namespace

Result<DynamicLibrary, std::string> DynamicLibrary::load(const std::filesystem::path& path) {
  auto handle = open_library(path, 0);
  if (!handle) return fail(std::move(handle).error());
  return DynamicLibrary(*handle);
}

Result<DynamicLibrary, std::string> DynamicLibrary::load_for_process(const std::filesystem::path& path) {
  auto handle = open_library(path, RTLD_NODELETE);
  if (!handle) return fail(std::move(handle).error());
  return DynamicLibrary(*handle);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) ::dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

DynamicLibrary::~DynamicLibrary() {
  if (handle_ != nullptr) ::dlclose(handle_);
}

void* DynamicLibrary::symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return ::dlsym(handle_, name);
}

}  // namespace brovik::platform
