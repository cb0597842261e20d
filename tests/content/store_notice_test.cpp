// The note to the player: shown over every panel and the fade, touches go through, it survives
// a replacing scene load and hides itself when its time is up.
#include "content/game/store_notice.hpp"

#include <gtest/gtest.h>

#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace {

TEST(StoreNotice, ShowsOverEverythingLetsTouchesThroughAndHidesWhenTimeIsUp) {
  engine::FrameLoop loop;
  loop.scenes().Register("Stage", [](engine::Scene& s) { s.CreateObject("World"); });
  loop.scenes().LoadNow("Stage");
  engine::SceneObject* note = content::game::ShowNotice(loop.scenes(), "Your saved progress was damaged.", 1.0f);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->scene(), &loop.scenes().persistentScene());
  EXPECT_GT(note->GetBehaviour<engine::Canvas>()->sortingOrder, 100) << "above the fade overlay";
  auto* text = note->GetBehaviourInChildren<engine::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Your saved progress was damaged.");
  EXPECT_FALSE(text->raycastTarget);
  EXPECT_FALSE(note->GetBehaviourInChildren<engine::Image>()->raycastTarget);

  loop.scenes().LoadScene("Stage");  // a stage reload
  for (int i = 0; i < 50; ++i) loop.Frame(1.0f / 60.0f);
  EXPECT_TRUE(note->activeSelf()) << "still shown after a reload, before its time is up";
  for (int i = 0; i < 20; ++i) loop.Frame(1.0f / 60.0f);
  EXPECT_FALSE(note->activeSelf());
}

}  // namespace
