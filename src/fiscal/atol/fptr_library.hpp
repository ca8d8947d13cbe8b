#pragma once
// The ATOL KKT driver library ("ДККТ 10"), loaded from the path of the register's connection,
// with one driver handle, and thin wrappers around its exports. Every export but the three
// kept at loading is looked up by name at each use: a missing export fails that one call
// with the device text and nothing is called. Nothing of the library outlives the object:
// releasing it closes the connection, destroys the handle and unloads the library.
//
// The driver's own error codes and descriptions are never read; every failure here is the
// device text. A setter whose export is missing calls nothing and marks the library failed,
// so that the command it prepares is not sent either: the command reports the failure.
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/dynamic_library.hpp"

namespace brovik::fiscal {

template <class T>
using AtolResult = Result<T, std::string>;

class FptrLibrary {
 public:
  // Checks the path (absolute, not beginning with "//", file name exactly "libfptr10.so"; the
  // library path text otherwise), resolves it to a regular file, loads it and creates the
  // handle.
  static AtolResult<FptrLibrary> load(std::string_view path);

  FptrLibrary(const FptrLibrary&) = delete;
  FptrLibrary& operator=(const FptrLibrary&) = delete;
  FptrLibrary(FptrLibrary&& other) noexcept;
  FptrLibrary& operator=(FptrLibrary&&) = delete;
  ~FptrLibrary();

  // Whether every one of the exports is there, before anything is sent to the register.
  bool has_exports(std::initializer_list<const char*> names) const;

  // A command taking the handle only; its result must be 0.
  AtolResult<void> call(const char* name);
  // A command whose result tells nothing the program relies on.
  AtolResult<void> call_ignoring_result(const char* name);

  void set_setting(std::wstring_view name, std::wstring_view value);
  void set_int(int param, unsigned value);
  void set_bool(int param, bool value);
  void set_double(int param, double value);
  void set_text(int param, std::string_view utf8);  // also marks failed for a text not UTF-8

  AtolResult<unsigned> get_int(int param);
  AtolResult<bool> get_bool(int param);
  AtolResult<double> get_double(int param);
  // The value only when the library reports a size of 1 to 256 units (its NUL counted), the
  // value ends with a NUL inside the buffer of 256 units and is well-formed; never a cut value.
  AtolResult<std::string> get_text(int param);

 private:
  FptrLibrary(platform::DynamicLibrary module, void* handle, void* destroy, void* close)
      : module_(std::move(module)), handle_(handle), destroy_(destroy), close_(close) {}
  void* find(const char* name) const { return module_.symbol(name); }
  // The export for a setter, or null with the library marked failed.
  void* setter(const char* name);

  platform::DynamicLibrary module_;
  void* handle_ = nullptr;  // the driver handle; null once moved from
  void* destroy_ = nullptr;
  void* close_ = nullptr;
  bool setter_failed_ = false;
};

}  // namespace brovik::fiscal
