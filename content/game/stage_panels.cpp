// The game scene's panels: coins, the hole's gauges, the upgrade and attack panels, the end
// panels, and the fade overlay on a canvas of its own above everything.
#include <string>

#include "content/game/phase_hints.hpp"
#include "content/game/stage_build.hpp"
#include "content/game/stage_readouts.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/battle/attack_button.hpp"
#include "game/battle/attack_ui.hpp"
#include "game/collect/hole_component.hpp"
#include "game/collect/upgrade_button.hpp"
#include "game/collect/upgrade_ui.hpp"
#include "game/fade/fade_layer.hpp"
#include "game/frame/panels.hpp"

namespace content::game {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec4;
using Mallow::CharacterType;

namespace {

const Vec4 kPanelColor{0.10f, 0.12f, 0.18f, 0.85f};
const Vec4 kButtonColor{0.98f, 0.55f, 0.12f, 1.0f};
const Vec4 kGaugeColor{0.35f, 0.85f, 1.0f, 1.0f};
const Vec4 kTextColor{1.0f};
constexpr int kFadeSortingOrder = 100;
constexpr int kClearReward = 100;  // what GameMain pays for a cleared and for a lost stage
constexpr int kOverReward = 50;

// The top band of the screen (timer, growth gauge, coins, level) in reference units. Its
// pieces sit side by side without overlapping, and none of them catches a touch, so a drag
// that starts there steers the hole like one anywhere else.
constexpr float kTopMargin = 40.0f;
constexpr float kPillHeight = 100.0f;

// A HUD image: drawn, but touches go through it.
engine::Image* AddHudImage(SceneObject* o, const Vec4& color, float cornerRadius) {
  auto* image = o->AddBehaviour<engine::Image>(color);
  image->cornerRadius = cornerRadius;
  image->raycastTarget = false;
  return image;
}

// A rectangle under `parent`, anchored at `anchor` (0..1 of the parent), of `size` canvas units.
SceneObject* AddRect(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
  SceneObject* o = parent->AddChild(name);
  auto* r = o->AddBehaviour<engine::RectTransform>();
  r->SetAnchors(anchor, anchor);
  r->SetSizeDelta(size);
  r->SetAnchoredPosition(position);
  return o;
}
SceneObject* AddStretch(SceneObject* parent, const std::string& name) {
  SceneObject* o = parent->AddChild(name);
  o->AddBehaviour<engine::RectTransform>()->SetLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});
  return o;
}
engine::Text* AddLabel(SceneObject* parent, const std::string& name, const std::string& text, int size) {
  SceneObject* o = AddStretch(parent, name);
  auto* t = o->AddBehaviour<engine::Text>(text, size);
  t->color = kTextColor;
  t->bold = true;
  return t;
}
engine::Button* AddButton(SceneObject* parent, const std::string& name, const std::string& caption, Vec2 anchor,
                          Vec2 position, Vec2 size) {
  SceneObject* o = AddRect(parent, name, anchor, position, size);
  auto* image = o->AddBehaviour<engine::Image>(kButtonColor);
  image->cornerRadius = 24.0f;
  auto* button = o->AddBehaviour<engine::Button>();
  if (!caption.empty()) AddLabel(o, "Caption", caption, 56);
  return button;
}

void BuildHoleGauges(StageBuild& c, SceneObject* canvas) {
  // Between the level pill (x 30..310) and the coin pill (x 760..1050).
  SceneObject* timer = AddRect(canvas, "Timer", {0.5f, 1.0f}, {0, -kTopMargin - 45.0f}, {420, 90});
  AddHudImage(timer, kPanelColor, 20.0f);
  SceneObject* fill = AddStretch(timer, "Fill");
  auto* countDown = AddHudImage(fill, Vec4(0.95f, 0.35f, 0.30f, 0.8f), 0.0f);
  engine::Text* countDownText = AddLabel(timer, "Seconds", "", 56);
  // The growth gauge hangs under the timer, so both go when the hole's system hides the timer.
  SceneObject* gauge = AddRect(timer, "Growth", {0.5f, 0.0f}, {0, -40}, {420, 50});
  AddHudImage(gauge, kPanelColor, 14.0f);
  auto* growth = AddHudImage(AddStretch(gauge, "Fill"), kGaugeColor, 0.0f);
  growth->fillAmount = 0.0f;
  auto* readout = gauge->AddBehaviour<GrowthReadout>();
  readout->gauge = growth;
  readout->label = AddLabel(gauge, "Next", "", 30);
  if (c.hole) {
    c.hole->timerRoot = timer;
    c.hole->countDownText = countDownText;
    c.hole->countDownImage = countDown;
    c.hole->getGauge = growth;
  }
}

void BuildUpgradePanel(StageBuild& c, SceneObject* canvas) {
  SceneObject* panel = AddRect(canvas, "UpgradePanel", {0.5f, 0.0f}, {0, 460}, {1000, 700});
  panel->AddBehaviour<engine::Image>(kPanelColor)->cornerRadius = 32.0f;
  auto* ui = panel->AddBehaviour<UpgradeUI>();
  c.upgradePanel = panel->GetBehaviour<engine::RectTransform>();
  AddLabel(AddRect(panel, "Title", {0.5f, 1.0f}, {0, -60}, {900, 90}), "Text", "UPGRADES", 64);
  float x = -320.0f;
  for (const UpgradeOffer& offer : c.data.upgrades.offers) {
    SceneObject* o = AddRect(panel, std::string("Offer") + std::string(ToString(offer.type)), {0.5f, 1.0f}, {x, -260}, {290, 270});
    auto* graphic = o->AddBehaviour<engine::Image>(kButtonColor);
    graphic->cornerRadius = 24.0f;
    auto* b = o->AddBehaviour<UpgradeButton>();
    b->button = o->AddBehaviour<engine::Button>();
    b->upgradeType = offer.type;
    b->buttonGraphic = graphic;
    b->typeText = AddLabel(AddRect(o, "Type", {0.5f, 1.0f}, {0, -50}, {270, 70}), "Text", offer.caption, 50);
    b->levelText = AddLabel(AddRect(o, "Level", {0.5f, 0.5f}, {0, 0}, {260, 60}), "Text", "", 44);
    b->pointText = AddLabel(AddRect(o, "Price", {0.5f, 0.0f}, {0, 50}, {260, 60}), "Text", "", 44);
    b->comsumePoint = offer.price;
    b->lowlightColor = c.data.upgrades.lowlightColor;
    ui->upgradeButtons.push_back(b);
    x += 320.0f;
  }
  ui->startButton = AddButton(panel, "Start", "START", {0.5f, 0.0f}, {0, 120}, {520, 150});
  c.stat.upgradeUI = ui;
}

void BuildAttackPanel(StageBuild& c, SceneObject* canvas) {
  SceneObject* panel = AddRect(canvas, "AttackPanel", {0.5f, 0.0f}, {0, 220}, {1000, 260});
  auto* ui = panel->AddBehaviour<AttackUI>();
  float x = -330.0f;
  for (CharacterType t : {CharacterType::Mini, CharacterType::Medium, CharacterType::Big}) {
    engine::Button* button = AddButton(panel, std::string("Attack") + std::string(Mallow::ToString(t)), "",
                                       {0.5f, 0.5f}, {x, 0}, {300, 220});
    auto* attack = button->sceneObject()->AddBehaviour<AttackButton>();
    attack->button = button;
    attack->characterType = t;
    AddLabel(AddRect(button->sceneObject(), "Kind", {0.5f, 1.0f}, {0, -55}, {280, 70}), "Text",
             std::string(Mallow::ToString(t)), 48);
    attack->countText = AddLabel(AddRect(button->sceneObject(), "Count", {0.5f, 0.0f}, {0, 70}, {280, 90}), "Text", "0", 72);
    ui->attackButtons.push_back(attack);
    x += 330.0f;
  }
  auto* pops = panel->AddBehaviour<CountPops>();
  for (AttackButton* b : ui->attackButtons) pops->counts.push_back(b->countText);
  panel->SetActive(false);
  c.stat.attackUI = ui;
}

// A hidden full-screen panel with a title and one button.
// `reward` is what the stage end pays (the game frame's fixed amounts), shown with a coin.
engine::Button* BuildEndPanel(SceneObject* canvas, const std::string& name, const std::string& title,
                              const std::string& caption, int reward) {
  SceneObject* panel = AddStretch(canvas, name);
  panel->AddBehaviour<engine::Image>(Vec4(0.0f, 0.0f, 0.0f, 0.55f));
  AddLabel(AddRect(panel, "Title", {0.5f, 0.5f}, {0, 300}, {1000, 200}), "Text", title, 120);
  SceneObject* prize = AddRect(panel, "Reward", {0.5f, 0.5f}, {0, 80}, {420, 120});
  prize->AddBehaviour<engine::Image>(kPanelColor)->cornerRadius = 50.0f;
  AddRect(prize, "Coin", {0.0f, 0.5f}, {70, 0}, {80, 80})->AddBehaviour<engine::Image>(Vec4(1.0f, 0.80f, 0.15f, 1.0f))->cornerRadius = 40.0f;
  AddLabel(AddRect(prize, "Amount", {0.5f, 0.5f}, {40, 0}, {280, 120}), "Text", "+" + std::to_string(reward), 72);
  engine::Button* button = AddButton(panel, "Button", caption, {0.5f, 0.5f}, {0, -200}, {560, 170});
  panel->SetActive(false);
  return button;
}

}  // namespace

void BuildPanels(StageBuild& c) {
  SceneObject* canvasObject = c.scene.CreateObject("Canvas");
  canvasObject->AddBehaviour<engine::Canvas>();

  BuildHoleGauges(c, canvasObject);
  BuildUpgradePanel(c, canvasObject);
  BuildAttackPanel(c, canvasObject);

  // After the upgrade and attack panels, so that the "+" and "SIZE UP!" labels the game puts
  // under it draw over them; the end panels still cover it.
  SceneObject* play = AddStretch(canvasObject, "GamePlay");
  auto* gamePlay = play->AddBehaviour<GamePlayUI>();
  SceneObject* coins = AddRect(play, "Coins", {1.0f, 1.0f}, {-180, -kTopMargin - 0.5f * kPillHeight}, {290, kPillHeight});
  AddHudImage(coins, kPanelColor, 40.0f);
  AddHudImage(AddRect(coins, "Icon", {0.0f, 0.5f}, {48, 0}, {64, 64}), Vec4(1.0f, 0.80f, 0.15f, 1.0f), 32.0f);
  // Right of the icon, wide enough for five digits.
  gamePlay->coinText = AddLabel(AddRect(coins, "Amount", {0.0f, 0.5f}, {183, 0}, {190, kPillHeight}), "Text", "0", 52);
  SceneObject* levelPill = AddRect(play, "Level", {0.0f, 1.0f}, {170, -kTopMargin - 0.5f * kPillHeight}, {280, kPillHeight});
  AddHudImage(levelPill, kPanelColor, 40.0f);
  c.levelReadout = levelPill->AddBehaviour<LevelReadout>();
  c.levelReadout->label = AddLabel(levelPill, "Text", "", 48);
  c.stat.gamePlayUI = gamePlay;
  // The first-time hints: over the ground below the hole, and over the attack buttons.
  c.hints = play->AddBehaviour<PhaseHints>();
  c.hints->drag = AddLabel(AddRect(play, "DragHint", {0.5f, 0.0f}, {0, 450}, {900, 100}), "Text", "DRAG TO MOVE", 64);
  c.hints->hold = AddLabel(AddRect(play, "HoldHint", {0.5f, 0.0f}, {0, 400}, {900, 90}), "Text", "HOLD TO SEND", 60);

  engine::Button* next = BuildEndPanel(canvasObject, "GameClear", "STAGE CLEAR", "NEXT", kClearReward);
  auto* clearUI = next->sceneObject()->parent()->AddBehaviour<GameClearUI>();
  clearUI->nextButton = next;
  c.stat.gameClearUI = clearUI;
  engine::Button* again = BuildEndPanel(canvasObject, "GameOver", "GAME OVER", "CONTINUE", kOverReward);
  auto* overUI = again->sceneObject()->parent()->AddBehaviour<GameOverUI>();
  overUI->continueButton = again;
  c.stat.gameOverUI = overUI;
}

Mallow::FadeLayer* BuildFade(StageBuild& c) {
  SceneObject* canvasObject = c.scene.CreateObject("FadeCanvas");
  canvasObject->AddBehaviour<engine::Canvas>()->sortingOrder = kFadeSortingOrder;
  SceneObject* overlay = AddStretch(canvasObject, "Fade");
  overlay->AddBehaviour<engine::Image>(Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  auto* group = overlay->AddBehaviour<engine::CanvasGroup>();
  auto* fade = overlay->AddBehaviour<Mallow::FadeLayer>();
  fade->SetCanvasGroup(group);
  return fade;
}

}  // namespace content::game
