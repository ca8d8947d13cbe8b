/*
 * Wraps one handle of the dynamically loaded register driver. load checks and resolves the path,
 * loads the module, keeps the create, destroy and close exports, and creates the handle; the
 * destructor closes and destroys it. Setters prepare parameters for the next command, and any
 * setter failure makes the commands refuse to send. Getters read the values left by the last
 * command.
 */
#include "fiscal/atol/fptr_library.hpp"

#include <array>
#include <utility>

#include "fiscal/atol/wide_text.hpp"
#include "fiscal/atol_abi.h"
#include "fiscal/texts.hpp"
#include "model/texts.hpp"

namespace brovik::fiscal {
namespace {

// The vendor's library on Linux; its Windows counterpart is fptr10.dll.
constexpr std::string_view kLibraryFileName = "libfptr10.so";

Failure<std::string> device_failure() { return fail(std::string(text::register_no_valid_answer)); }

// An absolute path of our own machine: not relative, and not "//", which the system may read
// as a name of another kind. The file name is compared byte for byte, as the vendor ships it.
bool acceptable_path(std::string_view path) {
  if (path.empty() || path[0] != '/' || path.starts_with("//")) return false;
  // The path starts with '/', so rfind finds at least index 0 and substr(slash + 1) stays in
  // range; "/opt/x/libfptr10.so" gives "libfptr10.so".
  const std::size_t slash = path.rfind('/');
  return path.substr(slash + 1) == kLibraryFileName;
}

template <class Fn>
Fn as(void* symbol) {
  return reinterpret_cast<Fn>(symbol);
}

}  // namespace

AtolResult<FptrLibrary> FptrLibrary::load(std::string_view path) {
  // A NUL inside the text is refused, since the text after it would be lost wherever the path is
  // used as a C string.
  if (!acceptable_path(path) || path.find('\0') != std::string_view::npos)
    return fail(std::string(text::atol_library_path));
  // From here on a failure reports the device text, not the path text.
  const auto canonical = platform::canonical_regular_file(std::string(path));
  if (!canonical) return device_failure();
  auto module = platform::DynamicLibrary::load(*canonical);
  if (!module) return device_failure();
  void* create = module->symbol(ATOL_EXPORT_CREATE);
  void* destroy = module->symbol(ATOL_EXPORT_DESTROY);
  void* close = module->symbol(ATOL_EXPORT_CLOSE);
  // These three are kept because the destructor needs them; every other export is found again at
  // each use.
  if (create == nullptr || destroy == nullptr || close == nullptr) return device_failure();
  atol_handle handle = nullptr;
  const int created = as<atol_create_fn>(create)(&handle);
  // A nonzero result and a null handle both fail; a handle that create did fill is destroyed
  // first.
  if (created != 0 || handle == nullptr) {
    if (handle != nullptr) as<atol_destroy_fn>(destroy)(&handle);
    return device_failure();
  }
  return FptrLibrary(std::move(*module), handle, destroy, close);
}

// The source's handle becomes null, so only this object closes and destroys it.
FptrLibrary::FptrLibrary(FptrLibrary&& other) noexcept
    : module_(std::move(other.module_)),
      handle_(std::exchange(other.handle_, nullptr)),
      destroy_(other.destroy_),
      close_(other.close_),
      setter_failed_(other.setter_failed_) {}

FptrLibrary::~FptrLibrary() {
  if (handle_ == nullptr) return;
  (void)as<atol_command_fn>(close_)(handle_);
  as<atol_destroy_fn>(destroy_)(&handle_);
  // The module is unloaded by its own owner, after this.
}

bool FptrLibrary::has_exports(std::initializer_list<const char*> names) const {
  for (const char* name : names)
    if (find(name) == nullptr) return false;
  return true;
}

AtolResult<void> FptrLibrary::call(const char* name) {
  void* fn = find(name);
  // setter_failed_ is only ever set, never cleared, so after one failed setter every later command
  // of this object is refused unsent.
  if (fn == nullptr || setter_failed_) return device_failure();
  if (as<atol_command_fn>(fn)(handle_) != 0) return device_failure();
  return {};
}

AtolResult<void> FptrLibrary::call_ignoring_result(const char* name) {
  void* fn = find(name);
  if (fn == nullptr || setter_failed_) return device_failure();
  (void)as<atol_command_fn>(fn)(handle_);
  return {};
}

void* FptrLibrary::setter(const char* name) {
  void* fn = find(name);
  if (fn == nullptr) setter_failed_ = true;
  return setter_failed_ ? nullptr : fn;
}

void FptrLibrary::set_setting(std::wstring_view name, std::wstring_view value) {
  void* fn = setter(ATOL_EXPORT_SET_SINGLE_SETTING);
  if (fn == nullptr) return;
  // The views need not end in a NUL, so they are copied into strings that do.
  const std::wstring n(name), v(value);  // terminated by their NUL
  as<atol_set_single_setting_fn>(fn)(handle_, n.c_str(), v.c_str());
}

void FptrLibrary::set_int(int param, unsigned value) {
  if (void* fn = setter(ATOL_EXPORT_SET_PARAM_INT)) as<atol_set_param_int_fn>(fn)(handle_, param, value);
}

void FptrLibrary::set_bool(int param, bool value) {
  if (void* fn = setter(ATOL_EXPORT_SET_PARAM_BOOL)) as<atol_set_param_bool_fn>(fn)(handle_, param, value ? 1 : 0);
}

void FptrLibrary::set_double(int param, double value) {
  if (void* fn = setter(ATOL_EXPORT_SET_PARAM_DOUBLE)) as<atol_set_param_double_fn>(fn)(handle_, param, value);
}

void FptrLibrary::set_text(int param, std::string_view utf8) {
  void* fn = setter(ATOL_EXPORT_SET_PARAM_STR);
  if (fn == nullptr) return;
  const auto wide = widen(utf8);
  // widen refuses bytes that are not UTF-8 or that hold a NUL.
  if (!wide) {
    setter_failed_ = true;
    return;
  }
  as<atol_set_param_str_fn>(fn)(handle_, param, wide->c_str());
}

AtolResult<unsigned> FptrLibrary::get_int(int param) {
  void* fn = find(ATOL_EXPORT_GET_PARAM_INT);
  if (fn == nullptr) return device_failure();
  return as<atol_get_param_int_fn>(fn)(handle_, param);
}

AtolResult<bool> FptrLibrary::get_bool(int param) {
  void* fn = find(ATOL_EXPORT_GET_PARAM_BOOL);
  if (fn == nullptr) return device_failure();
  return as<atol_get_param_bool_fn>(fn)(handle_, param) != 0;
}

AtolResult<double> FptrLibrary::get_double(int param) {
  void* fn = find(ATOL_EXPORT_GET_PARAM_DOUBLE);
  if (fn == nullptr) return device_failure();
  return as<atol_get_param_double_fn>(fn)(handle_, param);
}

AtolResult<std::string> FptrLibrary::get_text(int param) {
  void* fn = find(ATOL_EXPORT_GET_PARAM_STR);
  if (fn == nullptr) return device_failure();
  std::array<wchar_t, ATOL_STRING_BUFFER_UNITS> buffer{};
  const int size = as<atol_get_param_str_fn>(fn)(handle_, param, buffer.data(), static_cast<int>(buffer.size()));
  // The size counts the NUL. A size of 0 means no command produced the value, and a size above 256
  // means the buffer holds a cut value: 255 characters give 256 and pass, while 256 give 257 and
  // fail.
  if (size < 1 || size > static_cast<int>(buffer.size())) return device_failure();
  const std::wstring_view units(buffer.data(), buffer.size());
  // The terminating NUL must lie inside the buffer.
  const std::size_t end = units.find(L'\0');
  if (end == std::wstring_view::npos) return device_failure();
  auto text = narrow(units.substr(0, end));
  if (!text) return device_failure();
  return std::move(*text);
}

}  // namespace brovik::fiscal
