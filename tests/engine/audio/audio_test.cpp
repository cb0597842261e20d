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
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene_object.hpp"
#include "tests/support/log_lines.hpp"
#include "tests/support/temp_dir.hpp"

using namespace engine;

namespace {

// Checks sound on two clocks: a source's playing state is measured in frames run by the loop,
// while the mixer's own progress is awaited in real time. The service is built on a loop's runtime
// before the sources start, and its voice count shows whether stopped sounds were let go. The clip
// tests need neither loop nor device: they assemble WAVE bytes in memory, damage them in chosen
// places, and check the decoded samples or the logged error.
constexpr float kDt = 1.0f / 60.0f;

// Seconds of frames run until `source` stops playing (at most `limit` frames).
float SecondsUntilSilent(FrameLoop& loop, const AudioSource& source, int limit = 600) {
  int frames = 0;
  // The limit keeps a source that never falls silent from hanging the test: 600 frames give 10 s,
  // far outside the ranges the callers accept.
  while (source.isPlaying() && frames < limit) {
    loop.Frame(kDt);
    ++frames;
  }
  return static_cast<float>(frames) * kDt;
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
  const float seconds = SecondsUntilSilent(loop, *source);
  EXPECT_GE(seconds, 0.25f - 1e-4f);
  // 0.25 s is 15 frames of 1/60 s, so the source may end on the 15th or the 16th; the 1e-4 takes
  // up rounding.
  EXPECT_LE(seconds, 0.25f + kDt + 1e-4f);
  loop.Frame(kDt);
  EXPECT_EQ(audio.voicesInUse(), 0);  // its mixer voice was let go
}

TEST(Audio, TheMixerReallyPlaysAVoiceToItsEnd) {
  FrameLoop loop;
  AudioService audio(loop.runtime());
  ASSERT_TRUE(audio.deviceOpen());
  // Goes straight to the service, with no source and no frame run, so the voice has to end by the
  // mixer's own progress.
  const auto voice = audio.Start(AudioClip::Click("tick", 0.05f), 0.5f, false);
  ASSERT_NE(voice, 0u);
  EXPECT_NEAR(audio.VolumeOf(voice), 0.5f, 0.01f);
  audio.SetVolume(voice, 0.25f);
  EXPECT_NEAR(audio.VolumeOf(voice), 0.25f, 0.01f);
  // The dummy driver consumes samples in real time; allow a slow machine plenty of it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // When the deadline passes the loop ends as well, and the check below fails instead of the test
  // hanging.
  while (audio.IsMixing(voice) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(audio.IsMixing(voice));
}

// How a run can lack sound: no service at all, a service told not to open, a driver that fails.
enum class NoDevice { NoService, NotOpened, DriverFails };

// Holds only the parameter; the loop and the service are built inside the test, after the
// environment has been prepared for the case.
class WithoutDevice : public ::testing::TestWithParam<NoDevice> {};

TEST_P(WithoutDevice, SourcesStillKeepTheirPlayingStateForTheClipsLength) {
  const char* saved = std::getenv("SDL_AUDIODRIVER");
  // The text is copied because the pointer from getenv may no longer be valid once setenv changes
  // the variable.
  const std::string savedDriver = saved ? saved : "";
  if (GetParam() == NoDevice::DriverFails) setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    // This inner scope destroys the service and the loop before the driver variable is put back
    // below.
    sinkhole::test::LogLines log;
    FrameLoop loop;
    std::optional<AudioService> audio;
    // In the NoService case neither line runs and the optional stays empty, so the source plays
    // with no service on the runtime.
    if (GetParam() == NoDevice::NotOpened) audio.emplace(loop.runtime(), AudioService::Options{.openDevice = false});
    if (GetParam() == NoDevice::DriverFails) audio.emplace(loop.runtime());
    if (audio) {
      EXPECT_FALSE(audio->deviceOpen());
    }
    // Only a driver that fails is worth a warning; a service told not to open stays quiet.
    EXPECT_EQ(log.Count(engine::log::Level::Warning), GetParam() == NoDevice::DriverFails ? 1 : 0);

    auto* source = loop.scenes().CreateScene("S")->CreateObject("Speaker")->AddBehaviour<AudioSource>();
    source->clip = AudioClip::Tone("hum", 220.0f, 0.5f);
    source->Play();
    source->PlayOneShot(AudioClip::Click("tick", 0.1f));
    EXPECT_TRUE(source->isPlaying());
    // The 0.1 s click ends first, so the 0.5 s clip decides when the source falls silent.
    EXPECT_NEAR(SecondsUntilSilent(loop, *source), 0.5f, kDt + 1e-4f);
    EXPECT_EQ(log.errors(), 0);
  }
  // The environment belongs to the whole process, so later tests would inherit the bad driver; a
  // variable that was unset before is removed, not set to empty.
  if (GetParam() == NoDevice::DriverFails) {
    if (saved) setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutDevice,
                         ::testing::Values(NoDevice::NoService, NoDevice::NotOpened, NoDevice::DriverFails));

TEST(AudioSource, PlayRestartsTheClipOneShotsStackAndStopOrDisableEndsAll) {
  sinkhole::test::LogLines log;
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
  // One voice for the clip and two for the one-shots: the restart replaced the clip's first voice
  // and did not add another.
  EXPECT_EQ(audio.voicesInUse(), 3);
  // Without the restart only 0.1 s of the clip would be left, which is outside the tolerance.
  EXPECT_NEAR(SecondsUntilSilent(loop, *source), 0.2f, kDt + 1e-4f);

  source->loop = true;
  source->Play();
  // 120 frames are 2 s, ten times the clip's length.
  loop.RunFrames(120);
  EXPECT_TRUE(source->isPlaying());  // a looping clip plays on
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(audio.voicesInUse(), 0);

  source->Play();
  source->PlayOneShot(AudioClip::Click("tick"));
  // Deactivating the object has to end the looping clip and the one-shot together, without a call
  // to Stop.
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
  // The source copied here is in the middle of a one-shot; the copy starts silent and the original
  // plays on.
  SceneObject* copyOfPlaying = Instantiate(*copy);
  EXPECT_FALSE(copyOfPlaying->GetBehaviour<AudioSource>()->isPlaying());
  EXPECT_TRUE(c->isPlaying());

  // The flag is set on the detached model, which stays silent itself; the copy takes the flag over
  // and starts as it goes live.
  m->playOnAwake = true;
  EXPECT_TRUE(Instantiate(model)->GetBehaviour<AudioSource>()->isPlaying());  // plays when enabled
  EXPECT_FALSE(m->isPlaying());
}

// A mono 8-bit PCM WAVE file: the RIFF header, a format chunk and a data chunk of `samples`
// (declared as `declaredData` bytes when given).
std::vector<std::uint8_t> WavBytes(const std::vector<std::uint8_t>& samples, int rate,
                                   std::optional<std::uint32_t> declaredData = std::nullopt) {
  std::vector<std::uint8_t> b;
  // Takes exactly four characters and leaves out the terminator, which is why the format chunk's
  // id needs its trailing space.
  auto text = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  auto u32 = [&](std::uint32_t v) {
    // Lowest byte first, as RIFF wants it: 8000 is 0x1F40 and becomes 40 1F 00 00.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  text("RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36. Ten samples give 46 in a file of 54 bytes. It follows the
  // real samples even when the data chunk declares another size.
  u32(36 + static_cast<std::uint32_t>(samples.size()));
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(rate));
  // Equal to the rate because a mono 8-bit frame is one byte.
  u32(static_cast<std::uint32_t>(rate));  // bytes per second
  u16(1);
  u16(8);  // unsigned 8-bit
  text("data");
  u32(declaredData.value_or(static_cast<std::uint32_t>(samples.size())));
  b.insert(b.end(), samples.begin(), samples.end());
  return b;
}

std::filesystem::path WriteWav(const std::filesystem::path& path, const std::vector<std::uint8_t>& samples, int rate) {
  const std::vector<std::uint8_t> bytes = WavBytes(samples, rate);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a caller reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST(AudioClip, LoadsWavAs16BitAndReportsBadFiles) {
  sinkhole::test::LogLines log;
  const sinkhole::test::TempDir dir;
  // Unsigned 8-bit samples rest at 128, so this is silence; the 255 and 0 set below are the two
  // extremes and must land near the ends of the 16-bit range.
  std::vector<std::uint8_t> pcm(800, 128);
  pcm[1] = 255;
  pcm[2] = 0;
  const auto path = WriteWav(dir / "sinkhole_clip.wav", pcm, 8000);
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
  // With the file removed, the same path serves as the missing-file case.
  std::filesystem::remove(path);

  EXPECT_EQ(AudioClip::LoadWAV(path.string()), nullptr);  // gone
  const auto junk = dir / "sinkhole_junk.wav";
  std::ofstream(junk) << "not a wave file";
  EXPECT_EQ(AudioClip::LoadWAV(junk.string()), nullptr);
  EXPECT_EQ(log.errors(), 2);
}

TEST(AudioClip, WavHeadersAreCheckedAgainstTheBytesThereAre) {
  const std::vector<std::uint8_t> pcm(10, 200);
  std::vector<std::uint8_t> withList = WavBytes(pcm, 8000);
  const std::uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c'};  // odd, no pad byte
  // The RIFF size in the header is not raised for the added chunk, and the file must still load.
  withList.insert(withList.end(), std::begin(list), std::end(list));
  std::vector<std::uint8_t> fmtPastTheEnd = WavBytes({}, 8000);
  // The format chunk's body starts at byte 20, so only 4 of its 16 bytes remain.
  fmtPastTheEnd.resize(24);  // cut inside the format chunk
  std::vector<std::uint8_t> noData = WavBytes({}, 8000);
  // 12 bytes of RIFF header and 24 of format chunk: the file ends just where the data chunk would
  // begin.
  noData.resize(36);
  // The size is just below 2^32, so adding it to an offset in 32 bits would wrap: 44 + 0xFFFFFFF0
  // gives 28.
  std::vector<std::uint8_t> badId = WavBytes(pcm, 8000, 0xFFFFFFF0u);
  // Byte 36 is the 'd' of "data"; the value put there is not printable, and the error line is
  // expected to show it as '?'.
  badId[36] = 0x01;  // the data chunk's id damaged too

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int samples;        // -1: refused
    const char* error;  // part of the error line when refused
  };
  const Case cases[] = {
      {"plain", WavBytes(pcm, 8000), 10, ""},
      {"empty data chunk", WavBytes({}, 8000), 0, ""},
      {"odd chunk at the end", withList, 10, ""},
      {"46 bytes declaring 3.6 GB", WavBytes({1, 2}, 8000, 3600000000u), -1, "declares 3600000000 bytes, but only 2"},
      {"data one byte short", WavBytes(pcm, 8000, 11), -1, "'data' chunk declares 11 bytes"},
      {"format chunk cut", fmtPastTheEnd, -1, "'fmt ' chunk declares 16 bytes"},
      {"no data chunk", noData, -1, "no data chunk"},
      {"damaged chunk id", badId, -1, "'?ata' chunk"},
      {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, -1, "not a RIFF WAVE file"},
      {"nothing", {}, -1, "not a RIFF WAVE file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sinkhole::test::LogLines log;
    const auto clip = AudioClip::FromWAV(c.bytes, c.name);
    if (c.samples < 0) {
      EXPECT_EQ(clip, nullptr);
      ASSERT_EQ(log.errors(), 1);
      // The case's name is passed as the clip's name, and the error must quote it so that a bad
      // sound can be found from the log.
      EXPECT_EQ(log.Containing(std::string("'") + c.name + "'"), 1) << log.lines[0].text;
      EXPECT_EQ(log.Containing(c.error), 1) << log.lines[0].text;
    } else {
      ASSERT_NE(clip, nullptr);
      EXPECT_EQ(clip->samples(), c.samples);
      EXPECT_EQ(clip->frequency(), 8000);
      EXPECT_EQ(log.errors(), 0);
    }
  }

  // Every cut of a sound file is refused or decoded, never read past its end.
  const std::vector<std::uint8_t> whole = WavBytes(pcm, 8000);
  sinkhole::test::LogLines log;
  // The whole file has 54 bytes: a 44-byte header and 10 samples. The cuts of 0 to 43 bytes lack
  // part of the header, which gives the 44 errors required below.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const auto clip = AudioClip::FromWAV(std::span(whole.data(), n), "cut");
    if (clip) {
      EXPECT_LE(clip->samples(), 10) << n;
    }
  }
  EXPECT_GE(log.errors(), 44) << "a cut inside the header is refused";
}

TEST(AudioClip, GeneratedClipsHaveTheirLength) {
  sinkhole::test::LogLines log;
  auto tone = AudioClip::Tone("a", 440.0f, 0.5f, 0.5f, 22050);
  // Half a second at 22050 samples per second.
  EXPECT_EQ(tone->samples(), 11025);
  EXPECT_FLOAT_EQ(tone->length(), 0.5f);
  EXPECT_EQ(tone->data().front(), 0);  // faded in
  EXPECT_NEAR(AudioClip::Click("c", 0.03f)->length(), 0.03f, 1e-4f);
  // Ids tell clips apart even when they share a name.
  EXPECT_NE(tone->id(), AudioClip::Tone("a", 440.0f, 0.5f)->id());
  // Three samples cannot be split evenly between two channels, so no clip is made and one error is
  // logged.
  EXPECT_EQ(AudioClip::FromSamples("odd", {1, 2, 3}, 2, 44100), nullptr);
  EXPECT_EQ(log.errors(), 1);
}

}  // namespace
