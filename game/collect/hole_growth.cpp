// The hole's size, point factor and countdown from the save record's levels; growth as figures
// are received, shrinking as they are released; parking for the attack phase.
#include "game/collect/hole_control_system.hpp"

#include <cmath>

#include "engine/physics/collider.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/collect/display_text.hpp"
#include "game/collect/hole_component.hpp"
#include "game/events/game_event.hpp"
#include "game/frame/game_stat.hpp"
#include "game/frame/singleton.hpp"

namespace {
Mallow::SaveData& Save() { return Mallow::Singleton::instance->saveData; }
}  // namespace

// h.radius feeds the edge clamp and the hole path, while the transform takes the diameter: radius
// 1.5 gives scale 3. The opening keeps its old size until UpdateHoleShape runs.
void HoleControlSystem::UpdateHoleScale() {
  HoleComponent& h = hole();
  h.radius = holeData->RadiusAt(Save().scaleLevel);
  gameStat->holeTransform->SetLocalScale(engine::Vec3(2.0f * h.radius));
}

void HoleControlSystem::UpdateHolePointMagnification() {
  hole().pointMagnification = holeData->PointAt(Save().pointLevel);
}

// OnGetPoint has already resized the hole when it raises this event; working from the saved level,
// the second pass gives the same radius.
void HoleControlSystem::OnHoleScaleLevelUp() {
  UpdateHoleScale();
  gameEvent->onSpawnLevelUpEffect(UpgradeType::Scale);
}

void HoleControlSystem::OnHolePointLevelUp() {
  UpdateHolePointMagnification();
  gameEvent->onSpawnLevelUpEffect(UpgradeType::Point);
}

// timeLimitCount is left alone, so a longer period adds its extra seconds to a countdown already
// under way.
void HoleControlSystem::OnTimerLevelUp() {
  hole().collectPeriod = holeData->TimerAt(Save().timerLevel);
  UpdateTimerText(hole().collectPeriod);
  gameEvent->onSpawnLevelUpEffect(UpgradeType::Timer);
}

void HoleControlSystem::OnGetPoint(int point) {
  HoleComponent& h = hole();
  getItem += h.pointMagnification * static_cast<float>(point);
  // One size step at most, the surplus carried over; at the save record's top size the gauge
  // just stays full.
  if (getItem >= maxItem && Save().scaleLevel < Mallow::SaveData::kMaxScaleLevel) {
    const int level = ++Save().scaleLevel;
    // The branch needs getItem to have reached maxItem, so the difference is never negative: 12
    // against 10 carries 2 over.
    getItem = std::fabs(getItem - maxItem);
    maxItem = static_cast<float>(intervelItem * level);
    if (h.getGauge) h.getGauge->fillAmount = 0.0f;
    // The order matters: the clamp needs the new radius, the opening is cut at the clamped
    // position, and the event's listeners then find both up to date.
    UpdateHoleScale();
    KeepHoleOnGround();  // a hole grown at the edge steps back onto the ground
    UpdateHoleShape();
    gameEvent->onHoleScaleLevelUp();
  }
  if (h.getGauge) h.getGauge->fillAmount = getItem / maxItem;
  gameEvent->onVribrate(Mallow::HapticsType::Light);
}

// Reaching zero or less steps down one size at most, the deficit coming off the lower size's full
// gauge: at level 2, 3 points less 5 is -2, so level 1 starts at 18 of 20.
void HoleControlSystem::OnLostPoint(int point) {
  getItem -= static_cast<float>(point);
  if (getItem > 0.0f) return;
  int& level = Save().scaleLevel;
  if (level > 0) --level;
  const float a = static_cast<float>(intervelItem * (level + 1));
  getItem = a - std::fabs(getItem);
  maxItem = a;
  UpdateHoleScale();
}

void HoleControlSystem::UpdateTimerText(float time) {
  if (HoleComponent& h = hole(); h.countDownText) h.countDownText->text = collect::CountdownText(time);
}

void HoleControlSystem::UpdateTimerGauge(float deltaTime) {
  HoleComponent& h = hole();
  timeLimitCount += deltaTime;
  const float remaining = std::max(h.collectPeriod - timeLimitCount, 0.0f);
  UpdateTimerText(remaining);
  if (h.countDownImage) h.countDownImage->fillAmount = remaining / h.collectPeriod;
  // Raised again on each further call at zero; OnUpdate stops calling once CollectRunning is
  // false.
  if (remaining <= 0.0f) gameEvent->onFinishedLimitTime();
}

void HoleControlSystem::OnStartEnding() {
  HoleComponent& h = hole();
  if (h.collider) h.collider->SetEnabled(false);
  if (h.arrowRoot) h.arrowRoot->sceneObject()->SetActive(false);
  if (h.getGauge) h.getGauge->sceneObject()->SetActive(false);
  if (h.timerRoot) h.timerRoot->SetActive(false);
  gameStat->holeTransform->SetPosition(engine::Vec3(0.0f, 0.01f, -2.0f));
}
