// The `sinkhole` command line: accepted forms, and a clear message for every bad one.
#include <gtest/gtest.h>

#include <vector>

#include "app/options.hpp"

namespace {

using namespace sinkhole_app;

// Drives the command-line parser with literal argument lists and checks either the filled options
// or the exact error text. Each test goes through this helper, which puts a program name in front
// and hands the list over as argc and argv. The accepting tests cover defaults, both spellings of
// a value and options that depend on each other; the last test is a table of refused lines.
bool Parse(std::vector<const char*> args, Options* o, std::string* error) {
  // Slot 0 is the program name by the argv convention, so real arguments start at 1. The list is
  // taken by value, so the insertion leaves the caller's copy alone.
  args.insert(args.begin(), "sinkhole");
  return ParseOptions(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(OptionsTest, DefaultsWithoutArguments) {
  Options o;
  std::string error;
  // A windowed run needs no frame count, so an empty line is valid, while --headless alone is
  // refused in the table below.
  ASSERT_TRUE(Parse({}, &o, &error)) << error;
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.frames, 0);
  EXPECT_EQ(o.width, 540);
  EXPECT_EQ(o.height, 960);
  EXPECT_FALSE(o.seed.has_value());
  EXPECT_TRUE(o.screenshotPath.empty());
}

TEST(OptionsTest, EveryOptionInBothForms) {
  Options o;
  std::string error;
  // Mixes "--name value" with "--name=value". The seed is 2^64 - 1, the largest unsigned 64-bit
  // value, so parsing through a signed type would fail here. Screenshot frame 12 lies within the
  // 30 frames.
  ASSERT_TRUE(Parse({"--headless", "--frames", "30", "--size=720x1280", "--seed", "18446744073709551615",
                     "--store", "/tmp/s.db", "--screenshot=shot.png", "--screenshot-frame", "12"},
                    &o, &error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 30);
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_EQ(o.seed, 18446744073709551615ull);
  EXPECT_EQ(o.storePath, "/tmp/s.db");
  EXPECT_EQ(o.screenshotPath, "shot.png");
  EXPECT_EQ(o.screenshotFrame, 12);
}

TEST(OptionsTest, AutoplayedStagesEndAHeadlessRun) {
  Options o;
  std::string error;
  // A headless run must have an end; --autoplay with --stages supplies it, so --frames may be left
  // out and stays 0.
  ASSERT_TRUE(Parse({"--headless", "--autoplay", "--stages", "5", "--bench", "--data", "/tmp/data"}, &o, &error))
      << error;
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.stages, 5);
  EXPECT_EQ(o.frames, 0);
  EXPECT_TRUE(o.bench);
  EXPECT_EQ(o.dataPath, "/tmp/data");
}

TEST(OptionsTest, SoundAndUncappedAreOffUnlessGiven) {
  Options o;
  std::string error;
  ASSERT_TRUE(Parse({"--headless", "--frames", "1"}, &o, &error)) << error;
  EXPECT_FALSE(o.sound);
  EXPECT_FALSE(o.uncapped);
  // Parses into the same object, which the first call left with both flags false, so the true
  // values come from these arguments.
  ASSERT_TRUE(Parse({"--headless", "--frames", "1", "--sound", "--uncapped"}, &o, &error)) << error;
  EXPECT_TRUE(o.sound);
  EXPECT_TRUE(o.uncapped);
}

TEST(OptionsTest, HelpWinsOverEverythingElseValid) {
  Options o;
  std::string error;
  // Without --help this line would be refused for its missing --frames.
  ASSERT_TRUE(Parse({"--headless", "--help"}, &o, &error)) << error;
  EXPECT_TRUE(o.help);
  const std::string usage = Usage("sinkhole");
  // Walks the parser's own table, so an option added there but left out of the usage text fails
  // here.
  for (const OptionSpec& s : OptionTable()) EXPECT_NE(usage.find(s.name), std::string::npos) << s.name;
  EXPECT_NE(usage.find("--frames N"), std::string::npos);
  EXPECT_NE(usage.find("xvfb-run"), std::string::npos);
}

TEST(OptionsTest, BadCommandLinesNameTheProblem) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  };
  // Messages are compared whole, so a change of wording must be made here too. "-3" and "-1" after
  // an option count as its value, not as another option.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--frames"}, "--frames needs a value (N)"},
      {{"--headless", "--frames", "ten"}, "--frames needs a positive whole number, not 'ten'"},
      {{"--headless", "--frames", "0"}, "--frames needs a positive whole number, not '0'"},
      {{"--headless", "--frames", "-3"}, "--frames needs a positive whole number, not '-3'"},
      {{"--headless", "--frames", "12x"}, "--frames needs a positive whole number, not '12x'"},
      {{"--headless", "--frames", "99999999999"}, "--frames needs a positive whole number, not '99999999999'"},
      {{"--size", "540"}, "--size needs WIDTHxHEIGHT in pixels (each 1 to 16384), like 540x960, not '540'"},
      {{"--size", "0x960"}, "--size needs WIDTHxHEIGHT in pixels (each 1 to 16384), like 540x960, not '0x960'"},
      {{"--size", "540x"}, "--size needs WIDTHxHEIGHT in pixels (each 1 to 16384), like 540x960, not '540x'"},
      {{"--size", "540x960x2"},
       "--size needs WIDTHxHEIGHT in pixels (each 1 to 16384), like 540x960, not '540x960x2'"},
      {{"--seed", "-1"}, "--seed needs a whole number from 0 to 18446744073709551615, not '-1'"},
      {{"--store", ""}, "--store needs a path"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--headless"}, "--headless needs --frames N"},
      {{"--headless", "--stages", "2"}, "--headless --stages N needs --autoplay (or --frames N)"},
      {{"--stages", "0"}, "--stages needs a positive whole number, not '0'"},
      {{"--data", ""}, "--data needs a path"},
      {{"--screenshot-frame", "3"}, "--screenshot-frame needs --screenshot PATH"},
      {{"--frames", "10", "--screenshot", "a.png", "--screenshot-frame", "11"},
       "--screenshot-frame 11 is after the last frame (--frames 10)"},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    EXPECT_FALSE(Parse(c.args, &o, &error)) << c.message;
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace
