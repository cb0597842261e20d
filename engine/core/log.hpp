// The developer log: one line per message, with a level; tests can capture it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine::log {

enum class Level { Info, Warning, Error };

// Where lines go. The default sink writes to stderr; tests install their own.
using Sink = std::function<void(Level, std::string_view)>;
void SetSink(Sink sink);
void ResetSink();

void Write(Level level, std::string_view message);
inline void Info(std::string_view m) { Write(Level::Info, m); }
inline void Warning(std::string_view m) { Write(Level::Warning, m); }
inline void Error(std::string_view m) { Write(Level::Error, m); }

// Quiets Info lines on the default sink (warnings and errors still show).
void SetVerbose(bool verbose);

}  // namespace engine::log
