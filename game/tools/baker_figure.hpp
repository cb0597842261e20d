// What every animation baker looks up on its figure before the clips.
#pragma once

#include <string_view>

namespace engine {
class SceneObject;
class SkinnedMeshRenderer;
}  // namespace engine

namespace Mallow {

// The skinned renderer on `figure` or under it, with a mesh that has vertices; null, with an
// error naming the baker and the object, when there is none.
const engine::SkinnedMeshRenderer* FindBakedSkin(const engine::SceneObject& figure, std::string_view baker);

}  // namespace Mallow
