// SoundSystem: the per-clip throttle, source creation and reuse, the volume channels, and the
// release behaviour that hands finished copies back to their pool.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/runtime.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/ecs/ecs_definition.hpp"
#include "game/ecs/entity_component.hpp"
#include "game/frame/master_system.hpp"
#include "game/services_extra/sound_fx_release.hpp"
#include "game/services_extra/sound_system.hpp"
#include "game/services_extra/spawn_sound_component.hpp"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::Vec3;
using Mallow::Entity;

// Runs the sound system inside a real master system and feeds it through game events, as the game
// would. A test calls Build(), then announces entities that carry a clip; the system answers by
// playing a copy of the model source from that clip's pool. The pools are keyed by clip id and
// remember when they last played, and the tests read them directly. Time is the scene clock, which
// most tests set by hand through SpawnAt, so throttling can be checked to the float without
// running frames.
class SoundSystemTest : public ::testing::Test {
 protected:
  SoundSystemTest() {
    Mallow::ECSDefinition::Init();
    scene = loop.scenes().CreateScene("Stage");
    bgm = scene->CreateObject("BGM")->AddBehaviour<AudioSource>();
    ambient = scene->CreateObject("Ambient")->AddBehaviour<AudioSource>();
    model = scene->CreateObject("SoundFX")->AddBehaviour<AudioSource>();
    // Away from the origin, so a copy that kept the model's position would be told from one moved
    // to the entity.
    model->transform().SetPosition({0, 5, 0});
  }

  void Build() {
    std::vector<std::unique_ptr<Mallow::AGameSystem>> systems;
    systems.push_back(std::make_unique<Mallow::SoundSystem>(bgm, ambient, model));
    // Taken before the vector is moved into the master. Moving the vector leaves the system at its
    // address, so the pointer holds for as long as the master does.
    sound = static_cast<Mallow::SoundSystem*>(systems.front().get());
    master = std::make_unique<Mallow::MasterSystem>(&stat, std::move(systems));
  }

  // Announces a new entity at `position` carrying `clip` (or no sound component at all).
  Entity* Spawn(const std::shared_ptr<const AudioClip>& clip, const Vec3& position, bool withComponent = true) {
    engine::SceneObject* o = scene->CreateObject("Figure");
    o->transform().SetPosition(position);
    auto* ec = o->AddBehaviour<Mallow::EntityComponent>();
    // The clip has to be in place before the event below, because the system looks for it while
    // the event is being raised.
    if (withComponent) ec->Add<Mallow::SpawnSoundComponent>()->spawnSound = clip;
    Entity* e = ec->ToEntity();
    master->gameEvent()->onSpawnedEntity(e);
    return e;
  }
  // Spawns at the scene clock `time`.
  Entity* SpawnAt(float time, const std::shared_ptr<const AudioClip>& clip, const Vec3& position = Vec3(0)) {
    engine::Runtime::Current().time().timeSinceSceneLoad = time;
    return Spawn(clip, position);
  }
  Mallow::SoundFXPool* Pool(const std::shared_ptr<const AudioClip>& clip) {
    // Looked up with find, since operator[] would add an empty pool and spoil the tests that
    // expect none.
    auto it = sound->soundFXPools.find(clip->id());
    return it == sound->soundFXPools.end() ? nullptr : &it->second;
  }

  engine::FrameLoop loop;
  engine::Scene* scene = nullptr;
  AudioSource* bgm = nullptr;
  AudioSource* ambient = nullptr;
  AudioSource* model = nullptr;
  Mallow::GameStat stat;
  std::unique_ptr<Mallow::MasterSystem> master;
  Mallow::SoundSystem* sound = nullptr;
  std::shared_ptr<const AudioClip> pop = AudioClip::Tone("pop", 440.0f, 0.5f);
  std::shared_ptr<const AudioClip> thud = AudioClip::Tone("thud", 110.0f, 0.5f);
};

TEST_F(SoundSystemTest, TheFirstRequestMakesThePoolAndPlaysItsFirstSourceAtThePosition) {
  Build();
  SpawnAt(1.0f, pop, {3, 0, 4});
  Mallow::SoundFXPool* pool = Pool(pop);
  ASSERT_NE(pool, nullptr);
  ASSERT_EQ(pool->sources.size(), 1u);
  AudioSource* first = pool->sources[0];
  EXPECT_NE(first, model) << "a copy of the model";
  EXPECT_EQ(first->sceneObject()->scene(), scene);
  EXPECT_EQ(first->transform().position(), Vec3(3, 0, 4));
  EXPECT_TRUE(first->isPlaying());
  EXPECT_FLOAT_EQ(pool->lastPlayedTime, 1.0f);
  EXPECT_FALSE(model->isPlaying()) << "the model only serves as the template";
}

TEST_F(SoundSystemTest, RequestsForOneClipAreThrottledToOnePerTenthOfASecond) {
  struct Case {
    float first, second;  // scene clock of the two requests
    bool accepted;
  };
  // 0.2f - 0.1f is exactly 0.1f: a request exactly the interval later is heard; one a float
  // step earlier is not.
  const Case cases[] = {{1.0f, 1.05f, false},
                        {0.1f, 0.2f, true},
                        {0.1f, std::nextafter(0.2f, 0.0f), false},
                        {1.0f, 1.3f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    // Destroys the previous system before the next one is constructed; the assignment in Build()
    // alone would do so only afterwards. Each case then starts without pools.
    master.reset();
    Build();
    SpawnAt(c.first, pop);
    SpawnAt(c.second, pop, {7, 0, 0});
    Mallow::SoundFXPool* pool = Pool(pop);
    ASSERT_NE(pool, nullptr);
    // Compared exactly, because the pool stores the clock value itself. A refused request must
    // leave it alone, or a steady stream of requests would keep pushing the next sound away.
    EXPECT_EQ(pool->lastPlayedTime, c.accepted ? c.second : c.first);
    // The model is active, so its copies are: an accepted request finds no free source.
    ASSERT_EQ(pool->sources.size(), c.accepted ? 2u : 1u);
    if (c.accepted) {
      EXPECT_EQ(pool->sources[1]->transform().position(), Vec3(7, 0, 0));
      EXPECT_TRUE(pool->sources[1]->isPlaying());
    }
  }
}

TEST_F(SoundSystemTest, DifferentClipsDoNotHoldEachOtherBack) {
  Build();
  SpawnAt(1.0f, pop);
  SpawnAt(1.0f, thud);
  ASSERT_NE(Pool(pop), nullptr);
  ASSERT_NE(Pool(thud), nullptr);
  EXPECT_EQ(sound->soundFXPools.size(), 2u);
}

TEST_F(SoundSystemTest, AnInactiveSourceIsReusedBeforeANewOneIsMade) {
  Build();
  // The three requests are 0.2 s apart, beyond the throttle, and nothing switches a source off in
  // between, so each one adds a source.
  SpawnAt(1.0f, pop);
  SpawnAt(1.2f, pop);
  SpawnAt(1.4f, pop);
  Mallow::SoundFXPool* pool = Pool(pop);
  ASSERT_EQ(pool->sources.size(), 3u);
  AudioSource* second = pool->sources[1];
  // Stopped as well as switched off, so that isPlaying() below proves the source was started
  // again.
  second->Stop();
  second->sceneObject()->SetActive(false);
  // A volume that matches neither the old setting of 1.0 nor the new one of 0.3, so the 0.3 read
  // later must have been written when the source was reused.
  second->volume = 0.9f;
  master->gameEvent()->onChangeSoundFXVolume(0.3f);
  EXPECT_FLOAT_EQ(pool->sources[0]->volume, 1.0f) << "sources keep their volume until next played";

  SpawnAt(1.6f, pop, {2, 0, -2});
  EXPECT_EQ(pool->sources.size(), 3u);
  EXPECT_TRUE(second->sceneObject()->activeSelf());
  EXPECT_FLOAT_EQ(second->volume, 0.3f);
  EXPECT_EQ(second->transform().position(), Vec3(2, 0, -2));
  EXPECT_TRUE(second->isPlaying());
  EXPECT_FLOAT_EQ(pool->lastPlayedTime, 1.6f);
}

TEST_F(SoundSystemTest, MusicAndAmbientVolumesApplyAtOnce) {
  Build();
  master->gameEvent()->onChangeBGMVolume(0.5f);
  master->gameEvent()->onChangeAmbientSoundVolume(0.25f);
  EXPECT_FLOAT_EQ(bgm->volume, 0.5f);
  EXPECT_FLOAT_EQ(sound->bgmSoundVolume, 0.5f);
  EXPECT_FLOAT_EQ(ambient->volume, 0.25f);
  EXPECT_FLOAT_EQ(sound->ambientSoundVolume, 0.25f);
  EXPECT_FLOAT_EQ(sound->soundFXVolume, 1.0f);
  EXPECT_FLOAT_EQ(model->volume, 1.0f);
}

TEST_F(SoundSystemTest, EntitiesWithoutASoundOrWithoutAClipMakeNoPool) {
  Build();
  // Spawn() leaves the clock alone, so it is set here to a time at which a request with a clip
  // would be heard.
  engine::Runtime::Current().time().timeSinceSceneLoad = 1.0f;
  Spawn(pop, Vec3(0), /*withComponent=*/false);
  Spawn(nullptr, Vec3(0));
  EXPECT_TRUE(sound->soundFXPools.empty());
  EXPECT_EQ(scene->roots().size(), 5u) << "three sources and two figures, no copy";
}

TEST_F(SoundSystemTest, AClockThatRestartedBelowThePoolsTimeDropsRequestsUntilItPassesIt) {
  Build();
  SpawnAt(5.0f, pop);
  // 0.2 - 5.0 is negative and so below the interval, and 5.05 - 5.0 is still too short. Neither
  // changes the stored 5.0, and 5.125 - 5.0 = 0.125 is the first gap long enough.
  SpawnAt(0.2f, pop);
  SpawnAt(5.05f, pop);
  EXPECT_FLOAT_EQ(Pool(pop)->lastPlayedTime, 5.0f);
  SpawnAt(5.125f, pop);
  EXPECT_FLOAT_EQ(Pool(pop)->lastPlayedTime, 5.125f);
}

TEST_F(SoundSystemTest, CopiesWithAReleaseGoBackToThePoolWhenTheirSoundHasFinished) {
  // Sources are copied from the model, so it must carry the release behaviour before the first
  // request for its copies to have one.
  model->sceneObject()->AddBehaviour<Mallow::SoundFXRelease>();
  Build();
  const auto click = AudioClip::Click("click", 0.03f);
  Spawn(click, Vec3(0));
  AudioSource* first = Pool(click)->sources[0];
  ASSERT_TRUE(first->sceneObject()->activeSelf());
  // Here the loop moves the clock and the audio, unlike in the tests that set the time by hand.
  loop.RunFrames(4);  // the click ends after 0.03 s; the model itself never played, so it stays
  EXPECT_FALSE(first->sceneObject()->activeSelf());
  EXPECT_TRUE(model->sceneObject()->activeSelf());

  // The throttle counts from the first request, so the four frames run above belong to the
  // interval too.
  loop.RunFrames(4);  // past the throttle
  Spawn(click, {1, 1, 1});
  // Still one source: switching the object off is what made it free for this request.
  EXPECT_EQ(Pool(click)->sources.size(), 1u);
  EXPECT_TRUE(first->sceneObject()->activeSelf());
  EXPECT_TRUE(first->isPlaying());
}

}  // namespace
