// The process-wide holder of what outlives a scene load: the save record in memory and the
// resource data asset. Its Init routine runs the one-time preload at the first start of the
// game scene (frame rate, component registry, resource data, save record); every later Init
// ends at once, so during a process the record in memory is the reference and the stored copy
// is only written.
//
//   co_await Mallow::Singleton::Init();            // in GameMain's boot routine
//   Mallow::Singleton::instance->saveData.coin += 100;
//   Mallow::Singleton::instance->Save();
#pragma once

#include <functional>
#include <memory>

#include "engine/scene/routine.hpp"
#include "game/frame/resources_data.hpp"
#include "game/save/save_data.hpp"

namespace Mallow {

class Singleton {
 public:
  static constexpr const char* ResourceDataPath = "ResourcesData";
  static constexpr const char* SaveDataPath = "GameSave";

  // Null until the first Init.
  static inline Singleton* instance = nullptr;

  Singleton() = default;

  // The preload, a frame routine: waits at most one frame, for the resource data.
  static engine::Routine Init();

  // Requests the resource data in the background and waits one frame if it is not done yet;
  // then takes the result (finishing the load if it still runs). Null if missing or malformed,
  // or if the run registered no engine::Resources.
  engine::Routine Preload();

  // Reads the record under "GameSave" from the run's key-value store: a fresh record when the
  // key is absent or the run has no store; an undecodable text is kept under a backup key. When
  // the store could not be read, the run plays a fresh record and never saves (saveBlocked).
  void LoadSave();

  // Queues the record's write under "GameSave" (the frame does not wait for the disk); false if
  // there is no store, it is not open, or it could not be read at start (saving then would
  // replace a record this run never saw). Whether the write then succeeded reaches `done` on a
  // later frame (a failure is logged by the store in any case).
  bool Save(std::function<void(bool written)> done = {}) const;

  std::shared_ptr<const ResourcesData> resourceData;
  SaveData saveData;
  // Set by LoadSave when the stored record could not be read: Save refuses for the whole run.
  bool saveBlocked = false;
};

}  // namespace Mallow
