// Graphic: the rectangle it fills.
#include "engine/ui/graphic.hpp"

#include "engine/scene/scene_object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

RectTransform* Graphic::rectTransform() const {
  return sceneObject() ? sceneObject()->GetBehaviour<RectTransform>() : nullptr;
}

}  // namespace engine
