// A small skinned figure made in code, for the bake tool and its tests until the content's
// figures carry meshes of their own: a torso, a head, two arms and two legs as tubes over a
// seven-bone skeleton, with an animation controller holding two looping clips, "Idle" (1 s) and
// "Run" (0.6 s).
#pragma once

#include <memory>

namespace engine {
class SceneObject;
}

namespace Mallow {

inline constexpr const char* kProceduralFigureName = "ProceduralFigure";

// A detached figure (a template): the skinned renderer and the controller on its root object,
// the bones below it, in bind pose.
std::unique_ptr<engine::SceneObject> BuildProceduralFigure();

}  // namespace Mallow
