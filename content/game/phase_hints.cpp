// The first-time hints of the two phases.
#include "content/game/phase_hints.hpp"

#include <cmath>

#include "engine/core/time.hpp"
#include "engine/scene/clone_map.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/ui/text.hpp"
#include "game/battle/attack_button.hpp"
#include "game/battle/attack_ui.hpp"
#include "game/main/game_main.hpp"

namespace content::game {

namespace {
// The store of the run that `hints` belongs to.
engine::KeyValueStore* Store(const PhaseHints& hints) {
  // Null without a run or a store; the callers then skip loading and saving, and `seen_` lasts
  // only as long as the component.
  engine::Runtime* run = hints.runtime();
  return run ? run->GetService<engine::KeyValueStore>() : nullptr;
}

// The attack buttons' counts in one string: it changes with the first release.
std::string Counts(const AttackUI& ui) {
  std::string counts;
  // Each count is followed by a space, the last one too: "10", "5" and "2" become "10 5 2 ".
  // SameCounts steps over that space with its + 1.
  for (const AttackButton* b : ui.attackButtons)
    if (b->countText) counts += b->countText->text + " ";
  return counts;
}

// Whether the counts still read as in `counts` (compared in place, without a new string).
bool SameCounts(const AttackUI& ui, const std::string& counts) {
  std::size_t at = 0;
  for (const AttackButton* b : ui.attackButtons) {
    if (!b->countText) continue;
    const std::string& t = b->countText->text;
    if (counts.compare(at, t.size(), t) != 0) return false;
    at += t.size() + 1;
  }
  // Catches what the prefix comparisons let through: if the last count goes from "10" to "1", the
  // text still matches, but `at` ends one short.
  return at == counts.size();
}
}  // namespace

void PhaseHints::OnCloned(const engine::CloneMap& map) {
  map.Remap(drag);
  map.Remap(hold);
}

void PhaseHints::Start() {
  if (engine::KeyValueStore* store = Store(*this)) seen_ = store->GetString(kStoreKey, "");
  // Both start hidden, with the stored list already loaded, so a hint seen in an earlier run does
  // not flash up before Update decides.
  Show(drag, false);
  Show(hold, false);
}

void PhaseHints::Show(engine::Text* hint, bool shown) const {
  if (hint && hint->sceneObject()->activeSelf() != shown) hint->sceneObject()->SetActive(shown);
}

void PhaseHints::Seen(const char* hint) {
  // Keeps a word from being listed twice. The lookup is a plain substring search, so no hint's
  // word may be contained in another's.
  if (seen(hint)) return;
  seen_ += std::string(seen_.empty() ? "" : " ") + hint;
  if (engine::KeyValueStore* store = Store(*this)) store->Queue(kStoreKey, seen_);
}

void PhaseHints::Update() {
  if (!main) return;
  const Mallow::GameStat& s = main->gameStat;
  age_ += time().deltaTime;
  // The hole's transform is part of the condition, so the block below can read its position
  // without a check of its own.
  const bool collect = s.isStarted && !s.isFinished && s.currentPhase == Mallow::GamePhase::Collect && s.holeTransform;
  if (collect && !seen("drag")) {
    // The first frame of the phase only records where the hole stands; movement is measured from
    // there, and more than 0.2 units counts as a drag.
    if (!collectBegun_) {
      collectBegun_ = true;
      holeAtStart_ = s.holeTransform->position();
    }
    if (glm::length(s.holeTransform->position() - holeAtStart_) > 0.2f) Seen("drag");
  }
  // Comes after the check above, so the hint disappears in the same frame in which it is acted on.
  Show(drag, collect && !seen("drag"));

  const bool attack = s.attackUI && s.attackUI->sceneObject()->activeInHierarchy();
  if (attack && !seen("hold")) {
    if (!attackBegun_) {
      attackBegun_ = true;
      countsAtStart_ = Counts(*s.attackUI);
    } else if (!SameCounts(*s.attackUI, countsAtStart_)) {
      // Reached from the second frame on, as the first one takes the counts to compare with.
      Seen("hold");
    }
  }
  Show(hold, attack && !seen("hold"));

  // A slow pulse, so the eye finds it.
  const float pulse = 0.75f + 0.25f * std::sin(age_ * 5.0f);
  for (engine::Text* hint : {drag, hold})
    if (hint && hint->sceneObject()->activeSelf()) hint->color.a = pulse;
}

}  // namespace content::game
