// The small types that travel on the event bus and sit in the shared state: the phase, the
// figure kinds, the hole upgrades, the vibrations, and a template per figure kind.
#pragma once

#include <cstdint>
#include <string_view>

namespace Mallow {

class EntityComponent;

enum class GamePhase : int { Collect = 0, Attack = 1 };

// The three sizes of figure.
enum class CharacterType : int { Mini = 0, Medium = 1, Big = 2 };

// The vibration a game moment asks for.
enum class HapticsType : std::int32_t { Tiny = 999, Light = 1519, Medium = 1520, Success = 1521 };

// A figure (or effect) template and the kind it stands for.
struct PrefabPerCharacterType {
  const EntityComponent* prefab = nullptr;
  CharacterType characterType = CharacterType::Mini;
};

constexpr std::string_view ToString(GamePhase v) { return v == GamePhase::Collect ? "Collect" : "Attack"; }
constexpr std::string_view ToString(CharacterType v) {
  switch (v) {
    case CharacterType::Mini: return "Mini";
    case CharacterType::Medium: return "Medium";
    case CharacterType::Big: return "Big";
  }
  return "?";
}
constexpr std::string_view ToString(HapticsType v) {
  switch (v) {
    case HapticsType::Tiny: return "Tiny";
    case HapticsType::Light: return "Light";
    case HapticsType::Medium: return "Medium";
    case HapticsType::Success: return "Success";
  }
  return "?";
}

}  // namespace Mallow

// The three upgrades of the hole: size, collect time, point factor.
enum class UpgradeType : int { Scale = 0, Timer = 1, Point = 2 };

constexpr std::string_view ToString(UpgradeType v) {
  switch (v) {
    case UpgradeType::Scale: return "Scale";
    case UpgradeType::Timer: return "Timer";
    case UpgradeType::Point: return "Point";
  }
  return "?";
}
