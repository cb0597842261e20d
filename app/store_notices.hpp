// Tells the player, on screen, what became of their saved progress when the store was not as it
// should be: a damaged store kept aside at start, or a store that could not be read (this run
// then does not save). The developer log has said it already; this is for someone playing.
#pragma once

namespace engine {
class KeyValueStore;
class Player;
}  // namespace engine

namespace sinkhole_app {

// Shows the set-aside note now if `store`'s Open moved a damaged file, and the not-saving note
// once the game's first start-up read of the save has failed.
void InstallStoreNotices(engine::Player& player, const engine::KeyValueStore& store);

}  // namespace sinkhole_app
