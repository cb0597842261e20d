// Scenes by name: a replacing load, an additive background load with a completion flag, and
// a scene of its own for objects that survive scene loads.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene.hpp"

namespace engine {

class Runtime;

// The progress of a background load; `isDone` turns true in the frame the scene is applied.
struct AsyncOperation {
  bool isDone = false;
  float progress = 0.0f;
  Scene* scene = nullptr;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  // `runtime` is the run its scenes belong to (null for a manager of no run).
  explicit SceneManager(Runtime* runtime = nullptr);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // Scenes are built by code: a builder fills an empty scene with its objects.
  void Register(const std::string& name, Builder builder);
  bool IsRegistered(const std::string& name) const { return builders_.count(name) != 0; }

  // Replacing load: at the end of this frame every loaded scene but the survivors' is
  // destroyed and `name` is built and made active. Returns false for an unknown name.
  bool LoadScene(const std::string& name);
  // Background load: the scene is built at the end of a later frame; the operation completes
  // then. Single mode replaces the loaded scenes at that moment. Null for an unknown name.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                 LoadSceneMode mode = LoadSceneMode::Additive);

  // Builds and loads a scene at once (start-up and tests). Returns null for an unknown name.
  Scene* LoadNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  // Creates an empty loaded scene (tests, tools).
  Scene* CreateScene(const std::string& name);
  // Takes the scene out of the loaded ones and disables everything in it at once; its objects
  // are freed over the following frames (FreeUnloaded), at most a bounded number a frame.
  void UnloadScene(Scene* scene);

  // Objects of unloaded scenes freed per frame: a stage of tens of thousands of objects costs a
  // few frames a millisecond each, not one frame all of it.
  static constexpr std::size_t kFreedPerFrame = 1500;
  // Frame step (after the destroyed objects): frees up to `budget` objects of the unloaded
  // scenes, the earliest unloaded first; returns how many objects are still to free.
  std::size_t FreeUnloaded(std::size_t budget = kFreedPerFrame);
  // Frees every object of the unloaded scenes now.
  void FreeAllUnloaded() { FreeUnloaded(static_cast<std::size_t>(-1)); }

  // The run its scenes belong to (null for a manager of no run).
  Runtime* runtime() const { return runtime_; }
  Scene* activeScene() const { return active_; }
  void SetActiveScene(Scene* scene) { active_ = scene; }
  Scene* GetSceneByName(const std::string& name) const;
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  // Where objects that survive scene loads live; never unloaded by a replacing load.
  Scene& persistentScene();
  // Moves a root object into the persistent scene.
  void DontDestroyOnLoad(SceneObject* root);

  // Frame step: applies loads whose time has come (the runtime frees destroyed objects next).
  void ApplyPendingLoads();

  // A root object by name or path, in any loaded scene.
  SceneObject* Find(std::string_view path) const;
  template <class T>
  T* FindBehaviour(bool includeInactive = false) const {
    for (const auto& s : scenes_)
      if (T* t = s->FindBehaviour<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindBehaviours(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& s : scenes_) {
      auto part = s->FindBehaviours<T>(includeInactive);
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  }

  // Called when a scene finished loading (resets the scene clock, for one).
  std::function<void(Scene&)> onSceneLoaded;

 private:
  struct Pending {
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> op;
    std::int64_t requestedFrame;
  };
  Scene* Build(const std::string& name, LoadSceneMode mode);
  void UnloadAllButPersistent();
  std::int64_t Frame() const;  // the run's frame count (0 without a run)

  Runtime* runtime_;
  std::map<std::string, Builder> builders_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::vector<std::unique_ptr<Scene>> unloaded_;  // disabled, out of scenes_, freed a batch a frame
  std::size_t unloadedObjects_ = 0;               // objects left in them
  std::vector<Pending> pending_;
  Scene* active_ = nullptr;
  Scene* persistent_ = nullptr;
};

}  // namespace engine
