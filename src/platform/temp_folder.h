// A private, uniquely named folder in the user's temporary folder, removed
// with everything in it when its owner lets go; and the one new file a
// print job spools into it.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace tabloom::platform {

class TempFolder {
 public:
  // "<tmp>/<prefix>XXXXXX", mode 0700; the error is the system's text.
  static core::Result<TempFolder> create(std::string_view prefix);
  TempFolder(TempFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TempFolder& operator=(TempFolder&&) = delete;
  TempFolder(const TempFolder&) = delete;
  ~TempFolder();
  const std::string& path() const { return path_; }

 private:
  explicit TempFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// Creates `path` (it must not exist; mode 0600) and writes all the bytes; the
// error is the system's text.
core::Status write_new_file(const std::string& path, std::string_view bytes);

}  // namespace tabloom::platform
