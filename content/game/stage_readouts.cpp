// The size-rule marks, the growth readout and the level label.
#include "content/game/stage_readouts.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/time.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/clone_map.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/collect/hole_component.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/main/game_main.hpp"
#include "game/frame/level.hpp"
#include "game/frame/singleton.hpp"

namespace content::game {

namespace {
const int kColorId = engine::Shader::PropertyToID("_Color");
}  // namespace

// Reads back what Mark wrote: a colour override on the first renderer found stands for the whole
// figure.
bool SizeRuleMarks::Marked(const engine::SceneObject& figure) {
  const auto* part = figure.GetBehaviourInChildren<engine::MeshRenderer>(true);
  return part && part->propertyBlock().HasColor(kColorId);
}

// Runs once per level pointer, so a figure that joins the same level afterwards is not tracked.
// One without a capsule has no girth to compare and is never dimmed.
void SizeRuleMarks::Collect(const Level& level) {
  level_ = &level;
  figures_.clear();
  figures_.reserve(level.levelEntities.size());
  for (Mallow::EntityComponent* e : level.levelEntities) {
    const auto* body = e->sceneObject()->GetBehaviour<engine::CapsuleCollider>();
    if (!body) continue;
    figures_.push_back({body->radius(), e->sceneObject(), {}, false});
  }
  // No real radius matches this, so the next comparison in Update goes through every figure even
  // if the new level starts at the old level's radius.
  radius_ = -1.0f;
}

void SizeRuleMarks::Mark(Figure& f, bool marked) const {
  f.marked = marked;
  // Looked up on the first mark only: most of a big crowd is never too big.
  if (f.parts.empty()) f.parts = f.object->GetBehavioursInChildren<engine::MeshRenderer>(true);
  engine::MaterialPropertyBlock block;
  for (engine::MeshRenderer* r : f.parts) {
    // Unmarking hands over an empty block, which drops the override and brings the material's own
    // colour back. The whole block is replaced, so other overrides set on these parts would be
    // lost too.
    block.Clear();
    // With dim at 0.65, a red channel of 1.0 becomes 0.35 * 1.0 + 0.65 * 0.22 = 0.493.
    if (marked && r->sharedMaterial()) block.SetColor(kColorId, glm::mix(r->sharedMaterial()->color, grey, dim));
    r->SetPropertyBlock(block);
  }
}

void SizeRuleMarks::Update() {
  if (!main) return;
  const Mallow::GameStat& s = main->gameStat;
  if (!s.currentLevel || !s.holeComponent || s.currentPhase != Mallow::GamePhase::Collect) return;
  if (s.currentLevel != level_) Collect(*s.currentLevel);
  const float r = s.holeComponent->radius;
  if (r == radius_) return;
  radius_ = r;
  for (Figure& f : figures_) {
    // A girth equal to the radius still counts as too big.
    const bool tooBig = !(f.girth < r);
    if (tooBig != f.marked) Mark(f, tooBig);
  }
}

void GrowthReadout::OnCloned(const engine::CloneMap& map) {
  map.Remap(gauge);
  map.Remap(label);
}

void GrowthReadout::Update() {
  if (!gauge || !label) return;
  // Rounded down, so a fill of 0.996 reads 99% and 100% waits for a full gauge.
  const int percent = std::clamp(static_cast<int>(std::floor(gauge->fillAmount * 100.0f)), 0, 100);
  if (percent == shown_) return;
  shown_ = percent;
  label->text = "NEXT SIZE " + std::to_string(percent) + "%";
}

void LevelReadout::OnCloned(const engine::CloneMap& map) { map.Remap(label); }

void LevelReadout::Update() {
  // Once: the stage end moves the save on to the next level while this one's panel shows.
  if (!label || !main || !main->gameStat.currentLevel || !Mallow::Singleton::instance || shown_ >= 0) return;
  const int level = Mallow::Singleton::instance->saveData.stageLevel + 1;
  shown_ = level;
  label->text = "LEVEL " + std::to_string(level);
}

}  // namespace content::game

namespace content::game {

void CountPops::OnCloned(const engine::CloneMap& map) {
  for (engine::Text*& t : counts) map.Remap(t);
}

void CountPops::Update() {
  // The starting texts are recorded first, so filling the list pops nothing.
  if (watch_.size() != counts.size()) {
    watch_.assign(counts.size(), Watch{});
    for (std::size_t i = 0; i < counts.size(); ++i)
      if (counts[i]) watch_[i].last = counts[i]->text;
  }
  for (std::size_t i = 0; i < counts.size(); ++i) {
    engine::Text* t = counts[i];
    if (!t) continue;
    Watch& w = watch_[i];
    if (t->text != w.last) {
      w.last = t->text;
      // A change in the middle of a pop starts it over at full swell.
      w.left = seconds;
    }
    if (w.left <= 0.0f) continue;
    // Stopping at exactly zero makes the last step write a scale of 1, so no label stays swollen.
    w.left = std::max(0.0f, w.left - time().deltaTime);
    // Halfway through, k is 0.5 and the scale is 1 + 0.45 * 0.25 = 1.1125; squaring makes the
    // swell fall fast at first and then settle.
    const float k = w.left / seconds;
    t->transform().SetLocalScale(engine::Vec3(1.0f + swell * k * k));
  }
}

}  // namespace content::game
