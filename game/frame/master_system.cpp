// Wiring and the per-frame pass of the scheduler.
#include "game/frame/master_system.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/scene/fault.hpp"
#include "engine/scene/runtime.hpp"

namespace Mallow {

namespace {
// A copy of `array` without the first element equal to `item` (the same array if absent).
template <class T>
std::vector<T*> WithoutFirst(const std::vector<T*>& array, T* item) {
  // Works on a copy, so the caller's vector stays intact until the result is assigned over it.
  std::vector<T*> list(array);
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
  return list;
}
}  // namespace

MasterSystem::MasterSystem(GameStat* gameStat, std::vector<std::unique_ptr<AGameSystem>> systems,
                           engine::Runtime* runtime)
    : runtime_(runtime ? runtime : engine::Runtime::CurrentOrNull()),
      // The bus reports to its run's trace (the --trace writer's, a test's recorder).
      gameEvent_(runtime_ ? std::make_unique<GameEvent>(EventTrace::Of(*runtime_)) : std::make_unique<GameEvent>()),
      gameFunction_(std::make_unique<GameFunction>()),
      // Built before any system subscribes: the store hears of every entity first.
      entityManager_(std::make_unique<EntityManager>(*gameEvent_)),
      gameStat_(gameStat),
      owned_(std::move(systems)) {
  // Checked before any wiring, because the loops below dereference every entry.
  if (std::find(owned_.begin(), owned_.end(), nullptr) != owned_.end()) {
    throw std::invalid_argument("MasterSystem: a system of the list is null");
  }
  systems_.reserve(owned_.size());
  for (const auto& s : owned_) systems_.push_back(s.get());
  systemsCount_ = static_cast<int>(systems_.size());

  // Each system gets all its references before its own SetupEvents, which may subscribe to the bus
  // at once. Wiring in list order is what makes handlers run in schedule order; systems further
  // down the list are not wired yet at that point.
  for (AGameSystem* s : systems_) {
    s->masterSystem = this;
    s->gameEvent = gameEvent_.get();
    s->gameFunction = gameFunction_.get();
    s->entityManager = entityManager_.get();
    s->gameStat = gameStat_;
    s->runtime = runtime_;
    // A system joins the list of every interface it implements, so one class can have a
    // pre-update, an update and a post-update step.
    if (auto* u = dynamic_cast<IUpdateSystem*>(s)) updateSystems_.push_back(u);
    if (auto* pre = dynamic_cast<IPreUpdateSystem*>(s)) longPreUpdateSystems_.push_back(pre);
    if (auto* post = dynamic_cast<IPostUpdateSystem*>(s)) longUpdateSystems_.push_back(post);
    s->SetupEvents();
  }
  updateSystemCount_ = static_cast<int>(updateSystems_.size());
  longPreUpdateNumbers_ = static_cast<int>(longPreUpdateSystems_.size());
  longUpdateNumbers_ = static_cast<int>(longUpdateSystems_.size());
}

MasterSystem::~MasterSystem() = default;

void MasterSystem::AddSystem(std::unique_ptr<AGameSystem> gameSystem) {
  if (!gameSystem) return;
  // Taken before the move below empties the unique_ptr.
  AGameSystem* s = gameSystem.get();
  owned_.push_back(std::move(gameSystem));
  std::vector<AGameSystem*> list(systems_);
  list.push_back(s);
  systems_ = std::move(list);
  systemsCount_ = static_cast<int>(systems_.size());
  if (auto* u = dynamic_cast<IUpdateSystem*>(s)) {
    std::vector<IUpdateSystem*> updates(updateSystems_);
    updates.push_back(u);
    updateSystems_ = std::move(updates);
    updateSystemCount_ = static_cast<int>(updateSystems_.size());
  }
}

// Ends the scheduling, not the object: owned_ still holds the system, so pointers to it stay valid
// and its subscriptions stay in place unless it drops them.
void MasterSystem::RemoveSystem(AGameSystem* gameSystem) {
  if (!gameSystem) return;
  systems_ = WithoutFirst(systems_, gameSystem);
  systemsCount_ = static_cast<int>(systems_.size());
  if (auto* u = dynamic_cast<IUpdateSystem*>(gameSystem)) {
    updateSystems_ = WithoutFirst(updateSystems_, u);
    updateSystemCount_ = static_cast<int>(updateSystems_.size());
  }
}

void MasterSystem::OnUpdate(float deltaTime) {
  // A throw ends this frame's pass (the systems after the thrower wait for the next frame); it is
  // logged with the system's name and the game goes on.
  const void* current = nullptr;
  // Kept current along with the pointer above, so the catch block can tell which step of which
  // system threw.
  const char* step = "";
  try {
    for (int i = 0; i < longPreUpdateNumbers_; ++i) {
      IPreUpdateSystem* s = longPreUpdateSystems_[static_cast<std::size_t>(i)];
      current = s;
      // Set before StartPreUpdate, so a throw from there is reported under this name too. The loop
      // below runs to completion within this frame, passing the same deltaTime each time; a system
      // that is finished right after its start gets no step.
      step = "OnPreUpdate";
      s->StartPreUpdate();
      while (!s->IsFinishedPreUpdate()) s->OnPreUpdate(deltaTime);
    }
    // Count and list are read afresh on each turn, so a schedule change made inside OnUpdate does
    // not invalidate the walk. With three systems, one added during the pass becomes index 3 and
    // still runs this frame.
    for (int i = 0; i < updateSystemCount_; ++i) {
      IUpdateSystem* s = updateSystems_[static_cast<std::size_t>(i)];
      current = s;
      step = "OnUpdate";
      s->OnUpdate(deltaTime);
    }
    for (int i = 0; i < longUpdateNumbers_; ++i) {
      IPostUpdateSystem* s = longUpdateSystems_[static_cast<std::size_t>(i)];
      current = s;
      step = "OnPostUpdate";
      s->StarPostUpdate();
      while (!s->IsFinishedPostUpdate()) s->OnPostUpdate(deltaTime);
    }
  } catch (...) {
    engine::fault::Report(std::string(step) + " of " + NameOf(current), std::current_exception(),
                          "the rest of this frame's pass is skipped, the game goes on");
  }
}

// An interface pointer may differ in address from the AGameSystem pointer of the same object, so
// each system is cast to the three interfaces before comparing. `scheduled` must not be null: a
// missing interface also casts to null and would match.
std::string MasterSystem::NameOf(const void* scheduled) const {
  for (const auto& owned : owned_) {
    AGameSystem* s = owned.get();
    const bool match = static_cast<const void*>(dynamic_cast<IUpdateSystem*>(s)) == scheduled ||
                       static_cast<const void*>(dynamic_cast<IPreUpdateSystem*>(s)) == scheduled ||
                       static_cast<const void*>(dynamic_cast<IPostUpdateSystem*>(s)) == scheduled;
    // typeid on the dereferenced pointer gives the concrete class, since AGameSystem is
    // polymorphic.
    if (match) return engine::fault::TypeName(typeid(*s));
  }
  return "a system";
}

// The order matters: the systems' OnDestroy, then the store's, run while the bus and the spawn
// hooks still exist.
void MasterSystem::Destructor() {
  DestroyAllSystems();
  if (entityManager_) entityManager_->OnDestroy();
  gameFunction_.reset();
  gameEvent_.reset();
}

void MasterSystem::DestroyAllSystems() {
  // Indexed, so that an OnDestroy that changes the schedule cannot invalidate the walk.
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnDestroy();
  systems_.clear();
  updateSystems_.clear();
  systemsCount_ = 0;
  // Also ends an update pass in progress, whose loop tests this count before each system.
  updateSystemCount_ = 0;
}

}  // namespace Mallow
