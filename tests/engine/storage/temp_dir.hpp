// A fresh folder per test, removed afterwards, and a capture of the developer log's lines.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.hpp"

namespace storage_test {

// Ties a scratch directory and a recorder of log messages to object lifetime: constructors set
// them up, destructors undo them. Tests keep either object in scope while the code under test
// runs.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sinkhole-storage-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer; if it fails, path_ stays empty.
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct LogLine {
  engine::log::Level level;
  std::string text;
};

class LogCapture {
 public:
  LogCapture() {
    // The sink holds this object's address, so the capture must stay put until its destructor
    // resets the sink.
    engine::log::SetSink([this](engine::log::Level l, std::string_view m) { lines.push_back({l, std::string(m)}); });
  }
  ~LogCapture() { engine::log::ResetSink(); }
  int Count(engine::log::Level level) const {
    int n = 0;
    for (const LogLine& l : lines) n += l.level == level;
    return n;
  }
  std::vector<LogLine> lines;
};

}  // namespace storage_test
