// The attack camera mount that follows the fight.
#include "content/game/battle_framing.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "engine/core/screen.hpp"
#include "game/battle/character_component.hpp"
#include "game/battle/spawn_effect_component.hpp"
#include "game/collect/hole_component.hpp"
#include "game/ecs/entity.hpp"
#include "game/ecs/entity_manager.hpp"
#include "game/main/game_main.hpp"
#include "game/frame/master_system.hpp"

namespace content::game {

using engine::Vec3;

namespace {

constexpr float kFighterHalfWidth = 0.35f;  // of a fighter's height: its ring on the floor
constexpr float kHoleRim = 0.3f;            // room round the hole's opening
constexpr float kFlightRoom = 0.6f;         // round a release flight's figure

// The view's up direction for `lens` (forward turned up by a right angle).
Vec3 FramingUp(const FramingLens& lens) {
  const float p = lens.pitch * engine::kDeg2Rad;
  return Vec3(0.0f, std::cos(p), std::sin(p));
}

}  // namespace

Vec3 FramingForward(const FramingLens& lens) {
  const float p = lens.pitch * engine::kDeg2Rad;
  return Vec3(0.0f, -std::sin(p), std::cos(p));
}

FramingFit::FramingFit(const FramingLens& lens) : lens_(lens), forward_(FramingForward(lens)), up_(FramingUp(lens)) {
  const float tv = std::tan(0.5f * lens.fieldOfView * engine::kDeg2Rad);
  // Seen from C, a point P is at or under the band's top when (P - C).top_ <= 0 and at or over
  // its bottom when (P - C).bottom_ >= 0: planes of camera places that do not depend on x.
  top_ = up_ - lens.bandTop * tv * forward_;
  bottom_ = up_ - lens.bandBottom * tv * forward_;
  sideSlope_ = 1.0f / (lens.bandSide * tv * lens.aspect);
}

void FramingFit::Add(const Vec3& p) {
  const float depth = glm::dot(p, forward_);
  const float high = glm::dot(p, top_), low = glm::dot(p, bottom_);
  const float right = p.x * sideSlope_ - depth, left = -p.x * sideSlope_ - depth;
  if (empty_) {
    min_ = max_ = p;
    highest_ = high, lowest_ = low, right_ = right, left_ = left;
    empty_ = false;
    return;
  }
  min_ = glm::min(min_, p);
  max_ = glm::max(max_, p);
  highest_ = std::max(highest_, high);
  lowest_ = std::min(lowest_, low);
  right_ = std::max(right_, right);
  left_ = std::max(left_, left);
}

void FramingFit::Widen(float width, float depth) {
  if (empty_) return;
  const Vec3 mid = 0.5f * (min_ + max_);
  const float w = 0.5f * width, d = 0.5f * depth, y0 = min_.y, y1 = max_.y;
  for (float x : {mid.x - w, mid.x + w})
    for (float z : {mid.z - d, mid.z + d}) {
      Add(Vec3(x, y0, z));
      Add(Vec3(x, y1, z));
    }
}

Vec3 FramingFit::Position() const {
  if (empty_) return min_;
  // The place where the highest point sits on the band's top and the lowest on its bottom.
  const Vec3& a = top_;
  const Vec3& b = bottom_;
  const float det = a.y * b.z - a.z * b.y;
  const Vec3 c(0.5f * (min_.x + max_.x), (highest_ * b.z - a.z * lowest_) / det, (a.y * lowest_ - highest_ * b.y) / det);
  // A point's side edge needs the camera s further along the view where
  // s >= |P.x - c.x| * sideSlope_ - (P - c).forward_; the largest such s over the points.
  const float back = std::max(0.0f, std::max(right_ - c.x * sideSlope_, left_ + c.x * sideSlope_) + glm::dot(c, forward_));
  // Backed off along the line of sight through the band's middle, every point moves toward that
  // middle (its depth grows by s, its height on the screen blends into the middle's), so the set
  // stays in the band, centred, while its sides come in.
  const float tv = std::tan(0.5f * lens_.fieldOfView * engine::kDeg2Rad);
  const Vec3 g = forward_ + 0.5f * (lens_.bandTop + lens_.bandBottom) * tv * up_;
  return c - back * g;
}

Vec3 SmoothToward(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime) {
  if (deltaTime <= 0.0f) return current;
  const float omega = 2.0f / std::max(1e-4f, smoothTime);
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vec3 change = current - target;
  const Vec3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  return target + (change + temp) * decay;
}

void BattleFraming::Gather(FramingFit& fit) {
  const Mallow::GameStat& s = main->gameStat;
  bool players = false;
  int flights = 0;
  if (Mallow::EntityManager* store = main->masterSystem ? main->masterSystem->entityManager() : nullptr) {
    store->Foreach<CharacterComponentGroup>([&](CharacterComponentGroup& g) {
      const CharacterComponent* c = g.data1;
      if (!c || c->isDeath || !g.entity || !g.entity->transform) return;
      const float size = heights[static_cast<std::size_t>(std::clamp(static_cast<int>(c->characterType), 0, 2))];
      const Vec3 p = g.entity->transform->position();
      const Vec3 side(kFighterHalfWidth * size, 0.0f, kFighterHalfWidth * size);
      fit.Add(p - side);                           // the near corner of its ring
      fit.Add(p + side + Vec3(0.0f, size, 0.0f));  // the far corner, at head height
      players = players || c->isPlayer;
    });
    store->Foreach<SpawnEffectComponentGroup>([&](SpawnEffectComponentGroup& g) {
      if (!g.entity || !g.entity->transform) return;
      ++flights;
      const Vec3 p = g.entity->transform->position();
      fit.Add(p - Vec3(kFlightRoom));
      fit.Add(p + Vec3(kFlightRoom));
    });
  }
  // The hole while figures leave it, and while none of the player's is on the field (the start,
  // or an army used up): where the next ones come from and what the enemies head for. It stays
  // in view a moment after the last flight, so sending figures in short bursts does not pump the
  // view in and out.
  if (flights > 0 || !players) sinceHoleWanted_ = 0.0f;
  const engine::Transform* hole =
      s.holeComponent && s.holeComponent->owner ? s.holeComponent->owner->transform : nullptr;
  if (hole && sinceHoleWanted_ < holeLinger) {
    const Vec3 h = hole->position();
    const float r = s.holeComponent->radius + kHoleRim;
    fit.Add(Vec3(h.x - r, h.y, h.z - r));
    fit.Add(Vec3(h.x - r, h.y, h.z + r));
    fit.Add(Vec3(h.x + r + holeReach, h.y + 0.5f, h.z - r));
    fit.Add(Vec3(h.x + r + holeReach, h.y + 0.5f, h.z + r));
  }
  fit.Widen(minWidth, minDepth);
}

void BattleFraming::Update() {
  const engine::Camera* camera = main ? main->gameStat.mainCamera : nullptr;
  if (!camera || camera->transform().parent() != &transform()) {
    framing_ = false;
    return;
  }
  lens.fieldOfView = camera->fieldOfView;
  lens.aspect = camera->Aspect(screen().width(), screen().height());
  if (!framing_) sinceHoleWanted_ = 0.0f;
  sinceHoleWanted_ += time().deltaTime;
  // The fight is looked at afresh every few frames: the easing hides the steps of the target,
  // and a crowd of 500 is walked a third as often.
  if (!framing_ || ++sinceFit_ >= fitEvery) {
    FramingFit fit(lens);
    Gather(fit);
    if (fit.empty()) return;
    target_ = fit.Position();
    sinceFit_ = 0;
  }
  Vec3 place = target_;
  if (framing_) {
    // Two springs in a row: the place eases toward an eased target, so a target that jumps (the
    // hole dropping out of the view, a fighter at the edge dying) starts the view moving gently
    // instead of with a kick.
    const float dt = time().deltaTime;
    aim_ = SmoothToward(aim_, target_, aimVelocity_, 0.5f * smoothTime, dt);
    place = SmoothToward(transform().position(), aim_, velocity_, 0.5f * smoothTime, dt);
  } else {
    // The camera has just been put on the mount, under the phase change's fade: start on the fight.
    aim_ = target_;
    aimVelocity_ = velocity_ = Vec3(0.0f);
    framing_ = true;
  }
  transform().SetPositionAndRotation(place, engine::QuatLookRotation(FramingForward(lens)));
}

}  // namespace content::game
