// Recording and replaying through the built executable: a bot-played stage replays to the same
// trace and save, a recording whose run was killed mid-stage replays what it holds, and a
// recording from another program or data, or a broken one, is refused with a clear message.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/storage/key_value_store.hpp"
#include "tests/e2e/sinkhole_run.hpp"
#include "tests/support/run_process.hpp"

namespace {

using namespace sinkhole::test::e2e;

// Counts lines that begin with "f ", including a last line cut short after that prefix. Comparing
// rfind with position 0 ignores the same text further along a line.
int FramesIn(const std::string& recording) {
  std::istringstream in(ReadFile(recording));
  int frames = 0;
  for (std::string line; std::getline(in, line);) frames += line.rfind("f ", 0) == 0;
  return frames;
}

TEST(ReplayTest, ABotPlayedStageReplaysToTheSameTraceAndSave) {
  TempDir dir;
  // Both stages share this store, so the second run begins with the progress the first one saved.
  const std::string store = dir / "played.db";
  // The second stage starts from the first one's save: the recording carries it.
  for (int stage = 1; stage <= 2; ++stage) {
    SCOPED_TRACE(stage);
    const std::string n = std::to_string(stage);
    const RunResult played = RunSinkhole({"--headless", "--autoplay", "--stages", "1", "--seed", "3", "--store", store,
                                          "--trace", dir / ("played" + n + ".jsonl"), "--record", dir / ("run" + n + ".rec")});
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    ASSERT_EQ(StageLines(played.lines).size(), 1u);
    // Each replay gets a new store of its own. Its save can match the played one only if the
    // starting save came from the recording.
    const std::string replayStore = dir / ("replayed" + n + ".db");
    const RunResult replayed = RunSinkhole({"--headless", "--replay", dir / ("run" + n + ".rec"), "--store", replayStore,
                                            "--trace", dir / ("replayed" + n + ".jsonl")});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.errors;
    EXPECT_EQ(replayed.lines, played.lines) << "the same stage line";
    const std::string trace = ReadFile(dir / ("played" + n + ".jsonl"));
    // Two empty traces would compare equal, so this must hold before the comparison means
    // anything.
    ASSERT_FALSE(trace.empty());
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not both traces
    // in full.
    EXPECT_TRUE(ReadFile(dir / ("replayed" + n + ".jsonl")) == trace) << "the traces differ";
    EXPECT_EQ(StoredSave(replayStore), StoredSave(store)) << "the same save";
  }
}

TEST(ReplayTest, ARecordingWhoseRunWasKilledReplaysUpToWhereItEnds) {
  TempDir dir;
  const std::string recording = dir / "killed.rec";
  // Killed outright (no chance to finish a line) after a while, in the middle of a stage.
  sinkhole::test::ProcessResult killed = sinkhole::test::RunProcess(
      "timeout", {"-s", "KILL", "2", SINKHOLE_EXE, "--headless", "--autoplay", "--stages", "1000", "--seed", "4",
                  "--store", dir / "k.db", "--record", recording});
  EXPECT_NE(killed.exitCode, 0) << "the run was to be killed";
  const int frames = FramesIn(recording);
  // A run killed before it recorded more than a few frames would leave too little to compare.
  ASSERT_GT(frames, 10) << ReadFile(recording).substr(0, 300);
  const RunResult replayed = RunSinkhole({"--headless", "--replay", recording, "--store", dir / "r.db", "--trace", dir / "r.jsonl"});
  ASSERT_EQ(replayed.exitCode, 0) << replayed.errors;
  // The same seed played by the bot for as many frames (the last, perhaps cut, frame aside).
  const RunResult reference = RunSinkhole({"--headless", "--autoplay", "--frames", std::to_string(frames), "--seed", "4",
                                           "--store", dir / "f.db", "--trace", dir / "f.jsonl"});
  ASSERT_EQ(reference.exitCode, 0) << reference.errors;
  const std::string want = ReadFile(dir / "f.jsonl");
  const std::string got = ReadFile(dir / "r.jsonl");
  // Compare up to the last complete frame of both.
  const std::string lastFrame = "{\"frame\":" + std::to_string(frames) + ",";
  // Cuts a trace where the last counted frame starts. Frames are numbered from 1, so with 500
  // counted the cut falls at {"frame":500, and frames 1 to 499 remain. The comma keeps frame 50
  // from matching 500. If the mark is absent, find returns npos and min keeps the whole text.
  auto upTo = [&](const std::string& t) { return t.substr(0, std::min(t.size(), t.find(lastFrame))); };
  ASSERT_FALSE(upTo(want).empty());
  EXPECT_TRUE(upTo(got) == upTo(want)) << "the replay differs from the run it recorded";
}

TEST(ReplayTest, ARecordedResizeIsReplayedAtItsFrame) {
  TempDir dir;
  const std::string recording = dir / "run.rec";
  ASSERT_EQ(RunSinkhole({"--headless", "--autoplay", "--frames", "300", "--seed", "6", "--store", dir / "p.db",
                         "--record", recording}).exitCode, 0);
  // A window resized in frame 20, as a windowed run records it.
  std::string text = ReadFile(recording);
  // The inner find stops at the newline before "f 20", and the +1 steps past it. Without that step
  // the outer find would return the same newline and the resize would land before frame 20's line,
  // not right after it.
  const std::size_t at = text.find("\n", text.find("\nf 20 ") + 1) + 1;
  text.insert(at, "s 400 700\n");
  std::ofstream(dir / "resized.rec", std::ios::binary) << text;
  std::string traces[3];
  // Run 0 replays the untouched recording as the baseline; runs 1 and 2 replay the same resized
  // one, to show both that it repeats and that it differs.
  const std::string files[3] = {recording, dir / "resized.rec", dir / "resized.rec"};
  for (int i = 0; i < 3; ++i) {
    const std::string trace = dir / ("t" + std::to_string(i) + ".jsonl");
    const RunResult run = RunSinkhole({"--headless", "--replay", files[i], "--store", dir / ("r" + std::to_string(i) + ".db"),
                                       "--trace", trace});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    traces[i] = ReadFile(trace);
  }
  EXPECT_TRUE(traces[1] == traces[2]) << "a resized replay repeats";
  EXPECT_FALSE(traces[1] == traces[0]) << "and the resize took effect (the recorded taps land elsewhere)";
}

TEST(ReplayTest, ARecordingOfAnotherProgramOrDataOrABrokenOneIsRefused) {
  TempDir dir;
  const std::string good = dir / "good.rec";
  ASSERT_EQ(RunSinkhole({"--headless", "--frames", "5", "--seed", "1", "--store", dir / "g.db", "--record", good}).exitCode, 0);
  const std::string text = ReadFile(good);
  // Writes one altered recording and returns its path, ready for --replay.
  auto variant = [&](const std::string& name, const std::string& content) {
    std::ofstream(dir / name, std::ios::binary) << content;
    return dir / name;
  };
  // Changes the first match in a new copy of the good text, so the cases don't build on each
  // other. The text searched for must be present.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // "\ndata " is 6 characters long, so this is the index of the first character of the data value,
  // 16 of which the first case overwrites with zeros.
  const std::size_t dataAt = text.find("\ndata ") + 6;
  struct Case {
    std::string name, content, message;
    bool anywayPlays;
  };
  const Case cases[] = {
      {"data.rec", text.substr(0, dataAt) + "0000000000000000" + text.substr(dataAt + 16), "other game data", true},
      {"version.rec", replace("\nversion ", "\nversion 0.0-old "), "another program", true},
      {"empty.rec", "", "empty", false},
      {"garbage.rec", std::string(5000, '\x7f') + "\n", "not a sinkhole recording", false},
      {"header.rec", text.substr(0, dataAt), "before its header is complete", false},
      {"long.rec", text + "e " + std::string(70000, 'm') + "\n", "longer than", false},
      {"frame.rec", text + "f 99 0x1p-6\n", "frame 99 where frame 6 was due", false},
      {"event.rec", text + "e m d 0 nan 1\n", "bad position", false},
      {"resize.rec", text + "s 0 10\n", "a resize needs two whole numbers", false},
      {"dt.rec", replace("\nf 1 ", "\nf 1 -1 x"), "line 7", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = variant(c.name, c.content);
    const RunResult run = RunSinkhole({"--headless", "--replay", path, "--store", dir / "x.db"});
    // A refused recording exits with 1, unlike the clashing options below, which exit with 2.
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    // With --replay-anyway the mismatch becomes a warning: the run finishes with 0 but still says
    // that the result may differ.
    if (c.anywayPlays) {
      const RunResult anyway = RunSinkhole({"--headless", "--replay", path, "--replay-anyway", "--store", dir / "y.db"});
      EXPECT_EQ(anyway.exitCode, 0) << anyway.errors;
      EXPECT_NE(anyway.errors.find("may not play out the same"), std::string::npos) << anyway.errors;
    }
  }
  // What a replay takes from the recording cannot be given as well.
  for (const char* clash : {"--autoplay", "--seed=2", "--size=10x10", "--record=x"}) {
    // The recording is the unaltered one, so the added option is what has to cause the exit code
    // 2.
    const RunResult run = RunSinkhole({"--headless", "--replay", good, clash});
    EXPECT_EQ(run.exitCode, 2) << clash;
  }
}

}  // namespace
