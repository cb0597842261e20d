// Audio: one-shots under SDL's dummy driver play for their clip's length and end; without any
// device the same calls succeed silently; clips load from WAV and are made in code.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_service.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/player/frame_loop.hpp"
#include "engine/scene/scene_object.hpp"
#include "tests/engine/sdk/log_lines.hpp"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Frames until `source` stops playing (at most `limit`).
int FramesUntilSilent(FrameLoop& loop, const AudioSource& source, int limit = 600) {
  int frames = 0;
  while (source.isPlaying() && frames < limit) {
    loop.Frame(kDt);
    ++frames;
  }
  return frames;
}

TEST(Audio, OneShotUnderTheDummyDriverPlaysForTheClipsLengthAndEnds) {
  FrameLoop loop;
  AudioService audio(loop.runtime());
  ASSERT_TRUE(audio.deviceOpen());
  EXPECT_EQ(audio.driver(), "dummy");
  auto* source = loop.scenes().CreateScene("S")->CreateObject("Speaker")->AddBehaviour<AudioSource>();
  auto beep = AudioClip::Tone("beep", 880.0f, 0.25f);

  source->PlayOneShot(beep, 0.5f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(audio.voicesInUse(), 1);
  const int frames = FramesUntilSilent(loop, *source);
  EXPECT_GE(frames * kDt, 0.25f - 1e-4f);
  EXPECT_LE(frames * kDt, 0.25f + kDt + 1e-4f);
  loop.Frame(kDt);
  EXPECT_EQ(audio.voicesInUse(), 0);  // its mixer voice was let go
}

TEST(Audio, TheMixerReallyPlaysAVoiceToItsEnd) {
  FrameLoop loop;
  AudioService audio(loop.runtime());
  ASSERT_TRUE(audio.deviceOpen());
  const auto voice = audio.Start(AudioClip::Click("tick", 0.05f), 0.5f, false);
  ASSERT_NE(voice, 0u);
  EXPECT_NEAR(audio.VolumeOf(voice), 0.5f, 0.01f);
  audio.SetVolume(voice, 0.25f);
  EXPECT_NEAR(audio.VolumeOf(voice), 0.25f, 0.01f);
  // The dummy driver consumes samples in real time; allow a slow machine plenty of it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (audio.IsMixing(voice) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(audio.IsMixing(voice));
}

// How a run can lack sound: no service at all, a service told not to open, a driver that fails.
enum class NoDevice { NoService, NotOpened, DriverFails };

class WithoutDevice : public ::testing::TestWithParam<NoDevice> {};

TEST_P(WithoutDevice, SourcesStillKeepTheirPlayingStateForTheClipsLength) {
  const char* saved = std::getenv("SDL_AUDIODRIVER");
  const std::string savedDriver = saved ? saved : "";
  if (GetParam() == NoDevice::DriverFails) setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    engine_test::LogLines log;
    FrameLoop loop;
    std::optional<AudioService> audio;
    if (GetParam() == NoDevice::NotOpened) audio.emplace(loop.runtime(), AudioService::Options{.openDevice = false});
    if (GetParam() == NoDevice::DriverFails) audio.emplace(loop.runtime());
    if (audio) {
      EXPECT_FALSE(audio->deviceOpen());
    }
    EXPECT_EQ(log.Count(engine::log::Level::Warning), GetParam() == NoDevice::DriverFails ? 1 : 0);

    auto* source = loop.scenes().CreateScene("S")->CreateObject("Speaker")->AddBehaviour<AudioSource>();
    source->clip = AudioClip::Tone("hum", 220.0f, 0.5f);
    source->Play();
    source->PlayOneShot(AudioClip::Click("tick", 0.1f));
    EXPECT_TRUE(source->isPlaying());
    const int frames = FramesUntilSilent(loop, *source);
    EXPECT_NEAR(frames * kDt, 0.5f, kDt + 1e-4f);
    EXPECT_EQ(log.errors(), 0);
  }
  if (GetParam() == NoDevice::DriverFails) {
    if (saved) setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutDevice,
                         ::testing::Values(NoDevice::NoService, NoDevice::NotOpened, NoDevice::DriverFails));

TEST(AudioSource, PlayRestartsTheClipOneShotsStackAndStopOrDisableEndsAll) {
  engine_test::LogLines log;
  FrameLoop loop;
  AudioService audio(loop.runtime());
  SceneObject* speaker = loop.scenes().CreateScene("S")->CreateObject("Speaker");
  auto* source = speaker->AddBehaviour<AudioSource>();
  source->clip = AudioClip::Tone("hum", 220.0f, 0.2f);
  source->Play();
  loop.RunFrames(6);  // 0.1 s
  source->Play();     // restarts: 0.2 s from now
  source->PlayOneShot(AudioClip::Tone("a", 440.0f, 0.05f));
  source->PlayOneShot(AudioClip::Tone("b", 660.0f, 0.05f));
  EXPECT_EQ(audio.voicesInUse(), 3);
  EXPECT_NEAR(FramesUntilSilent(loop, *source) * kDt, 0.2f, kDt + 1e-4f);

  source->loop = true;
  source->Play();
  loop.RunFrames(120);
  EXPECT_TRUE(source->isPlaying());  // a looping clip plays on
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(audio.voicesInUse(), 0);

  source->Play();
  source->PlayOneShot(AudioClip::Click("tick"));
  speaker->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(audio.voicesInUse(), 0);

  speaker->SetActive(true);
  source->clip = nullptr;
  source->Play();                     // warning, nothing plays
  source->PlayOneShot(nullptr);       // error
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(log.errors(), 1);
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 1);
}

TEST(AudioSource, CopiesTakeTheAuthoredFieldsNotWhatPlays) {
  FrameLoop loop;
  loop.scenes().CreateScene("S");
  SceneObject model("Model");
  auto* m = model.AddBehaviour<AudioSource>();
  m->clip = AudioClip::Tone("hum", 220.0f, 1.0f);
  m->volume = 0.3f;
  SceneObject* copy = Instantiate(model);
  auto* c = copy->GetBehaviour<AudioSource>();
  EXPECT_EQ(c->clip, m->clip);
  EXPECT_EQ(c->volume, 0.3f);
  EXPECT_FALSE(c->isPlaying());
  c->PlayOneShot(AudioClip::Click("tick"));
  SceneObject* copyOfPlaying = Instantiate(*copy);
  EXPECT_FALSE(copyOfPlaying->GetBehaviour<AudioSource>()->isPlaying());
  EXPECT_TRUE(c->isPlaying());

  m->playOnAwake = true;
  EXPECT_TRUE(Instantiate(model)->GetBehaviour<AudioSource>()->isPlaying());  // plays when enabled
  EXPECT_FALSE(m->isPlaying());
}

std::filesystem::path WriteWav(const std::string& name, const std::vector<std::uint8_t>& samples, int rate) {
  const auto path = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".wav");
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + static_cast<std::uint32_t>(samples.size()));
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate));  // bytes per second
  u16(1);
  u16(8);  // unsigned 8-bit
  f.write("data", 4);
  u32(static_cast<std::uint32_t>(samples.size()));
  f.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
  return path;
}

TEST(AudioClip, LoadsWavAs16BitAndReportsBadFiles) {
  engine_test::LogLines log;
  std::vector<std::uint8_t> pcm(800, 128);
  pcm[1] = 255;
  pcm[2] = 0;
  const auto path = WriteWav("sinkhole_clip", pcm, 8000);
  auto clip = AudioClip::LoadWAV(path.string());
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), path.stem().string());
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_EQ(clip->samples(), 800);
  EXPECT_FLOAT_EQ(clip->length(), 0.1f);
  EXPECT_EQ(clip->data()[0], 0);
  EXPECT_GT(clip->data()[1], 32000);
  EXPECT_LT(clip->data()[2], -32000);
  std::filesystem::remove(path);

  EXPECT_EQ(AudioClip::LoadWAV(path.string()), nullptr);  // gone
  const auto junk = std::filesystem::temp_directory_path() / ("sinkhole_junk_" + std::to_string(::getpid()) + ".wav");
  std::ofstream(junk) << "not a wave file";
  EXPECT_EQ(AudioClip::LoadWAV(junk.string()), nullptr);
  std::filesystem::remove(junk);
  EXPECT_EQ(log.errors(), 2);
}

TEST(AudioClip, GeneratedClipsHaveTheirLength) {
  engine_test::LogLines log;
  auto tone = AudioClip::Tone("a", 440.0f, 0.5f, 0.5f, 22050);
  EXPECT_EQ(tone->samples(), 11025);
  EXPECT_FLOAT_EQ(tone->length(), 0.5f);
  EXPECT_EQ(tone->data().front(), 0);  // faded in
  EXPECT_NEAR(AudioClip::Click("c", 0.03f)->length(), 0.03f, 1e-4f);
  EXPECT_NE(tone->id(), AudioClip::Tone("a", 440.0f, 0.5f)->id());
  EXPECT_EQ(AudioClip::FromSamples("odd", {1, 2, 3}, 2, 44100), nullptr);
  EXPECT_EQ(log.errors(), 1);
}

}  // namespace
