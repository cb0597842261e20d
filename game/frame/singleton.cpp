// The one-time preload and the save record's reads and writes.
#include "game/frame/singleton.hpp"

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/resources.hpp"
#include "game/ecs/ecs_definition.hpp"

namespace Mallow {

namespace {
// Null both when no run is current and when the run has no such service; callers treat the two
// alike.
template <class T>
T* Service() {
  engine::Runtime* run = engine::Runtime::CurrentOrNull();
  return run ? run->GetService<T>() : nullptr;
}
}  // namespace

engine::Routine Singleton::Init() {
  // `instance` is set before Preload waits, so an Init started during that wait ends here too,
  // without loading the record a second time.
  if (instance) co_return;
  if (engine::Runtime* run = engine::Runtime::CurrentOrNull()) run->time().targetFrameRate = 60;
  // Kept for the whole process, like the registry it goes with.
  instance = new Singleton();
  ECSDefinition::Init();
  co_await instance->Preload();
  instance->LoadSave();
}

engine::Routine Singleton::Preload() {
  engine::Resources* resources = Service<engine::Resources>();
  if (!resources) {
    resourceData = nullptr;
    co_return;
  }
  engine::ResourceRequest<ResourcesData> request = resources->LoadAsync<ResourcesData>(ResourceDataPath);
  if (!request.isDone()) co_await engine::NextFrame{};
  resourceData = request.shared();
}

void Singleton::LoadSave() {
  engine::KeyValueStore* store = Service<engine::KeyValueStore>();
  // Stays true without a store, so saveBlocked then means only an unreadable one; Save tests for
  // the missing store itself.
  bool mayOverwrite = true;
  saveData = store ? SaveData::LoadOrNew(*store, SaveDataPath, &mayOverwrite) : SaveData{};
  saveBlocked = !mayOverwrite;
}

// On both early returns `done` is dropped uncalled, so the caller reports the refusal itself, as
// GameMain::SaveRecord does with told(false).
bool Singleton::Save(std::function<void(bool written)> done) const {
  engine::KeyValueStore* store = Service<engine::KeyValueStore>();
  if (!store) return false;
  if (saveBlocked) {
    engine::log::Warning(std::string("the save record is not stored: the store could not be read when the game "
                                     "started, and the progress it holds is kept as it is (") +
                         store->path().string() + ")");
    return false;
  }
  // The callback may run after the caller is gone, so it must not capture anything that dies with
  // the scene.
  return saveData.Queue(*store, SaveDataPath, std::move(done));
}

}  // namespace Mallow
