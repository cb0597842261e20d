// A fresh folder per test under the system's temporary folder, removed with everything in it
// when the TempDir goes. Tests that write files (stores, data folders, pictures, traces) make one
// instead of naming a path of their own, so runs in parallel never share a file.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace sinkhole::test {

class TempDir {
 public:
  // Throws std::system_error when the folder cannot be made: a test must not go on writing
  // its files into the working folder.
  explicit TempDir(const std::string& prefix = "sinkhole-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace sinkhole::test
