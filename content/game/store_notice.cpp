// The player's note: a canvas above the fade with a band and a label, and the timer that hides it.
#include "content/game/store_notice.hpp"

#include "engine/core/time.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace content::game {

namespace {

constexpr int kNoticeSortingOrder = 200;  // above the fade overlay

// Hides its object once `seconds` of frame time have passed.
class NoticeTimer : public engine::Behaviour<NoticeTimer> {
 public:
  explicit NoticeTimer(float seconds = 0.0f) : left_(seconds) {}
  void Update() override {
    left_ -= time().deltaTime;
    if (left_ <= 0.0f) sceneObject()->SetActive(false);
  }

 private:
  float left_;
};

}  // namespace

engine::SceneObject* ShowNotice(engine::SceneManager& scenes, const std::string& text, float seconds) {
  engine::SceneObject* root = scenes.persistentScene().CreateObject("Notice");
  root->AddBehaviour<engine::Canvas>()->sortingOrder = kNoticeSortingOrder;
  // Reference units (1080 x 1920): a band across the screen below the top readouts.
  engine::SceneObject* band = root->AddChild("Band");
  band->AddBehaviour<engine::RectTransform>()->SetLayout({0, 1}, {1, 1}, {40, -620}, {-40, -300});
  auto* background = band->AddBehaviour<engine::Image>(engine::Vec4(0.05f, 0.05f, 0.08f, 0.85f));
  background->cornerRadius = 24.0f;
  background->raycastTarget = false;
  engine::SceneObject* label = band->AddChild("Text");
  label->AddBehaviour<engine::RectTransform>()->SetLayout({0, 0}, {1, 1}, {30, 20}, {-30, -20});
  auto* t = label->AddBehaviour<engine::Text>(text, 42);
  t->color = engine::Vec4(1.0f, 0.92f, 0.55f, 1.0f);
  root->AddBehaviour<NoticeTimer>(seconds);
  return root;
}

}  // namespace content::game
