// The store's notes to the player, shown through the content's notice band.
#include "app/store_notices.hpp"

#include <memory>
#include <string>

#include "content/game/store_notice.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/player/player.hpp"
#include "engine/storage/key_value_store.hpp"
#include "game/frame/singleton.hpp"

namespace sinkhole_app {

void InstallStoreNotices(engine::Player& player, const engine::KeyValueStore& store) {
  engine::SceneManager& scenes = player.runtime().scenes();
  if (!store.setAsidePath().empty())
    content::game::ShowNotice(scenes, "Your saved progress was damaged. It is kept as \"" +
                                           store.setAsidePath().filename().string() +
                                           "\" next to the new save, and a new game has started.");
  // The save is read once, by the first stage's boot; a failed read blocks saving for the run.
  auto told = std::make_shared<bool>(false);
  player.loop().AddHook(engine::FrameStage::Animation, [&scenes, told](float) {
    if (*told || !Mallow::Singleton::instance || !Mallow::Singleton::instance->saveBlocked) return;
    *told = true;
    content::game::ShowNotice(scenes,
                               "Your saved progress could not be read. It is left as it was, and this "
                               "game will not be saved.");
  });
}

}  // namespace sinkhole_app
