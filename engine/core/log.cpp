// The developer log's default sink and the swap for tests.
#include "engine/core/log.hpp"

#include <cstdio>

namespace engine::log {
namespace {

bool g_verbose = true;

void DefaultSink(Level level, std::string_view message) {
  if (level == Level::Info && !g_verbose) return;
  const char* tag = level == Level::Info ? "info" : (level == Level::Warning ? "warning" : "error");
  std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
}

// Never destroyed: what runs while the process exits (a store writing what it queued) still logs.
Sink& CurrentSink() {
  static Sink* sink = new Sink(DefaultSink);
  return *sink;
}

}  // namespace

void SetSink(Sink sink) { CurrentSink() = sink ? std::move(sink) : Sink(DefaultSink); }
void ResetSink() { CurrentSink() = DefaultSink; }
void SetVerbose(bool verbose) { g_verbose = verbose; }
void Write(Level level, std::string_view message) { CurrentSink()(level, message); }

}  // namespace engine::log
