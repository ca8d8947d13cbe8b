#pragma once
// A file of our own in the user's temporary folder ($TMPDIR, else /tmp), created new under a
// unique name (never an existing file) and deleted when its owner lets it go.
#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace brovik::platform {

class TempFile {
 public:
  // Creates "<prefix>XXXXXX<suffix>" readable by the user only, writes `bytes` and closes
  // it. Fails with the system's error number; a file that could not be written whole is
  // deleted first.
  static Result<TempFile, int> write_new(std::string_view prefix, std::string_view suffix, std::string_view bytes);

  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  ~TempFile();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit TempFile(std::filesystem::path path) : path_(std::move(path)) {}
  void remove();
  std::filesystem::path path_;  // empty once moved from
};

}  // namespace brovik::platform
