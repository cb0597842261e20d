// Recording a run through the input's observer, and replaying one through an input source.
#include "app/record_replay.hpp"

#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/player/player.hpp"
#include "engine/storage/key_value_store.hpp"

namespace sinkhole_app {

namespace {
// Recording reads the save under this key and a replay writes it back under the same one.
constexpr const char* kSaveKey = "GameSave";

// The error code is ignored on purpose: a file that is not there needs no removal.
void RemoveStoreFiles(const std::filesystem::path& store) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal"}) std::filesystem::remove(store.string() + suffix, ec);
}
}  // namespace

// Only a path made by ReplayStorePath is removed; a --store file stays. main declares this object
// before the store, so the store is destroyed first and its files go afterwards.
RecordReplay::~RecordReplay() {
  if (!temporaryStore_.empty()) RemoveStoreFiles(temporaryStore_);
}

bool RecordReplay::LoadReplay(const Options& o, const std::filesystem::path& dataRoot, std::string* error) {
  if (o.replayPath.empty()) return true;
  replay_ = ReadRecording(o.replayPath, error);
  if (!replay_) return false;
  std::string differs;
  // The version is compared first, and the data folder is hashed only when the version matches.
  // The message therefore names one difference even if both exist.
  if (const std::string version = ProgramVersion(); version != replay_->version)
    differs = "it was made by another program (version " + replay_->version + ", this is " + version + ")";
  else if (const std::string hash = DataFolderHash(dataRoot); hash != replay_->dataHash)
    differs = "it was made with other game data (data " + replay_->dataHash + ", " + dataRoot.string() + " is " + hash + ")";
  if (!differs.empty()) {
    if (!o.replayAnyway) {
      *error = o.replayPath + ": cannot replay: " + differs + "; --replay-anyway plays it regardless, but it may not "
               "play out the same";
      // Cleared so that replay() returns null after a refusal.
      replay_.reset();
      return false;
    }
    engine::log::Warning("replay of " + o.replayPath + ": " + differs + "; it may not play out the same");
  }
  // The times are copied out of the frames because main passes them to the driver as one plain
  // vector.
  frameTimes_.reserve(replay_->frames.size());
  for (const RecordedFrame& f : replay_->frames) frameTimes_.push_back(f.deltaTime);
  engine::log::Info("replaying " + o.replayPath + ": " + std::to_string(replay_->frames.size()) + " frames, seed " +
                    std::to_string(replay_->seed));
  return true;
}

std::filesystem::path RecordReplay::ReplayStorePath(const Options& o) {
  if (!o.storePath.empty()) return o.storePath;
  // The process id keeps two replays running at once from sharing a store.
  temporaryStore_ = std::filesystem::temp_directory_path() / ("sinkhole-replay-" + std::to_string(::getpid()) + ".db");
  RemoveStoreFiles(temporaryStore_);  // one left by an earlier process with this id goes first
  return temporaryStore_;
}

bool RecordReplay::PrepareReplayStore(engine::KeyValueStore& store, std::string* error) {
  if (!replay_) return true;
  // A recording without a save deletes the key, because a --store file may already hold one and
  // the run would then start from different progress.
  const bool ok = replay_->save ? store.SetString(kSaveKey, *replay_->save) : store.DeleteKey(kSaveKey);
  if (!ok) *error = "cannot put the recorded save into the replay's store " + store.path().string();
  return ok;
}

bool RecordReplay::Install(engine::Player& player, const Options& o, std::uint64_t seed,
                           const std::filesystem::path& dataRoot, engine::KeyValueStore& store, std::string* error) {
  engine::Input& input = player.input();
  if (replay_) {
    input.SetPlatformEvents(false);
    // The lambda keeps `this` and the player by reference, so both must outlive the input's calls
    // to it.
    input.AddSource([this, &player](engine::Input& in) {
      // The frame count is 1-based: frame 1 reads frames[0]. Past the last recorded frame nothing
      // is pushed.
      const std::int64_t frame = player.runtime().time().frameCount;
      if (frame < 1 || frame > static_cast<std::int64_t>(replay_->frames.size())) return;
      const RecordedFrame& f = replay_->frames[static_cast<std::size_t>(frame - 1)];
      // A width of 0 means that the recording holds no resize for this frame.
      if (f.width > 0) player.SetSize(f.width, f.height);  // before anything of the frame reads it
      for (const engine::PointerEvent& e : f.events) in.Push(e);
    });
    return true;
  }
  if (o.recordPath.empty()) return true;
  Recording header;
  header.version = ProgramVersion();
  header.dataHash = DataFolderHash(dataRoot);
  header.seed = seed;
  // Taken from the player, not from the options, so the header holds the size the run really
  // begins with.
  header.width = player.width();
  header.height = player.height();
  // The save is read now, before the game changes it. With no open store or no such key,
  // header.save stays empty.
  if (store.isOpen()) {
    const engine::KeyValueStore::ReadResult saved = store.Read(kSaveKey);
    if (saved.status == engine::KeyValueStore::ReadStatus::Found) header.save = saved.value;
  }
  if (!writer_.Open(o.recordPath, header, error)) return false;
  // Called with an empty list too, a frame still gets its line, which keeps the numbering whole
  // and its frame time recorded.
  input.SetObserver([this, &player](const std::vector<engine::PointerEvent>& events) {
    const engine::Time& clock = player.runtime().time();
    writer_.WriteFrame(clock.frameCount, clock.deltaTime, player.width(), player.height(), events);
  });
  return true;
}

}  // namespace sinkhole_app
