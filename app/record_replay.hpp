// --record and --replay for the `sinkhole` executable: the recording's header from this run and
// a writer on the input's per-frame events, or the replay's checks, its store, its input source
// and its frame times.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/recording.hpp"

namespace engine {
class KeyValueStore;
class Player;
}  // namespace engine

namespace sinkhole_app {

class RecordReplay {
 public:
  RecordReplay() = default;
  ~RecordReplay();
  RecordReplay(const RecordReplay&) = delete;
  RecordReplay& operator=(const RecordReplay&) = delete;

  // --replay: reads the recording and checks that this program and `dataRoot` made it (unless
  // --replay-anyway: then a warning). False with `error` set when it cannot be replayed.
  bool LoadReplay(const Options& o, const std::filesystem::path& dataRoot, std::string* error);
  const Recording* replay() const { return replay_ ? &*replay_ : nullptr; }
  // Where a replay keeps its save: the --store file, or a temporary one (never the player's
  // own save, which a replay must not change).
  std::filesystem::path ReplayStorePath(const Options& o);
  // Puts the recorded save into the replay's store, as it was when the recording began.
  bool PrepareReplayStore(engine::KeyValueStore& store, std::string* error);

  // Hooks the player's input: a replay's source feeds the recorded events (the platform's are
  // dropped); --record writes every frame's events and frame time. False with `error` set.
  bool Install(engine::Player& player, const Options& o, std::uint64_t seed, const std::filesystem::path& dataRoot,
               engine::KeyValueStore& store, std::string* error);
  // A replay's frame times (null when not replaying).
  const std::vector<float>* frameTimes() const { return replay_ ? &frameTimes_ : nullptr; }

 private:
  std::optional<Recording> replay_;
  std::vector<float> frameTimes_;
  std::filesystem::path temporaryStore_;
  RecordingWriter writer_;
};

}  // namespace sinkhole_app
