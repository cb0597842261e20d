// The points effect's label text.
#include "game/battle/effect_components.hpp"

#include "engine/ui/text.hpp"
#include "game/battle/point_label.hpp"

void GetPointEffectComponent::OnSetText(float point) {
  if (pointText) pointText->text = battle::FormatPointLabel(point);
}
