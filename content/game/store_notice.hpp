// A note to the player about their saved progress (a damaged store kept aside, a store that
// could not be read): a dark band with a few lines of text near the top of the screen, over
// every panel and the fade, that touches go through. It lives in the scene that survives scene
// loads, so the stage reloads do not take it away, and hides itself after a while.
#pragma once

#include <string>

namespace engine {
class SceneManager;
class SceneObject;
}  // namespace engine

namespace content::game {

// Shows `text` for `seconds` of play; returns the note's root object (hidden when time is up).
engine::SceneObject* ShowNotice(engine::SceneManager& scenes, const std::string& text, float seconds = 10.0f);

}  // namespace content::game
