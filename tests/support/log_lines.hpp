// Captures the developer log for a test's lifetime.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"

namespace sinkhole::test {

// Installs a log sink that appends each message to `lines`, which the counting methods then scan;
// destruction resets the sink.
struct LogLines {
  struct Line {
    engine::log::Level level;
    std::string text;
  };
  LogLines() {
    // The sink captures `this`, so the object must stay at one address; the text is copied because
    // a string_view owns nothing.
    engine::log::SetSink([this](engine::log::Level l, std::string_view m) { lines.push_back({l, std::string(m)}); });
  }
  ~LogLines() { engine::log::ResetSink(); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  int Count(engine::log::Level level) const {
    int n = 0;
    for (const Line& l : lines) n += l.level == level;
    return n;
  }
  int errors() const { return Count(engine::log::Level::Error); }
  // Lines of any level whose text contains `part`.
  int Containing(std::string_view part) const {
    int n = 0;
    // A line holding `part` twice still counts once; an empty `part` matches every line.
    for (const Line& l : lines) n += l.text.find(part) != std::string::npos;
    return n;
  }
  void Clear() { lines.clear(); }

  std::vector<Line> lines;
};

}  // namespace sinkhole::test
