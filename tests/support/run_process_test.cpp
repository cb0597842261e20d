// RunProcess: exit codes, stdout and stderr together or apart, arguments passed untouched,
// variables left out of the environment, lines seen as they come, and a program that cannot
// start or is killed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using sinkhole::test::ProcessOptions;
using sinkhole::test::ProcessResult;
using sinkhole::test::RunProcess;
using sinkhole::test::SplitLines;

ProcessResult Shell(const std::string& script, const ProcessOptions& options = {}) {
  return RunProcess("/bin/sh", {"-c", script}, options);
}

TEST(RunProcessTest, ExitCodesAndOutput) {
  struct Case {
    const char* script;
    bool merge;
    int exitCode;
    const char* output;
    const char* errors;
  };
  const Case cases[] = {
      {"exit 0", true, 0, "", ""},
      {"exit 3", true, 3, "", ""},
      {"echo a; echo b >&2; echo c; exit 1", true, 1, "a\nb\nc\n", ""},
      {"echo a; echo b >&2; echo c; exit 1", false, 1, "a\nc\n", "b\n"},
      {"printf 'no newline'", true, 0, "no newline", ""},
      // More than a pipe holds on each stream, written alternately: neither may stall the other.
      {"i=0; while [ $i -lt 2000 ]; do echo 0123456789012345678901234567890123456789; "
       "echo 0123456789012345678901234567890123456789 >&2; i=$((i+1)); done; exit 4",
       false, 4, nullptr, nullptr},
      {"kill -9 $$", true, -1, "", ""},
  };
  for (const Case& c : cases) {
    ProcessOptions options;
    options.mergeStderr = c.merge;
    const ProcessResult r = Shell(c.script, options);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.script;
    if (c.output) {
      EXPECT_EQ(r.output, c.output) << c.script;
      EXPECT_EQ(r.errors, c.errors) << c.script;
    } else {
      EXPECT_EQ(SplitLines(r.output).size(), 2000u) << c.script;
      EXPECT_EQ(SplitLines(r.errors).size(), 2000u) << c.script;
    }
  }
}

TEST(RunProcessTest, ArgumentsArriveAsGivenWithNoShellBetween) {
  const ProcessResult r =
      RunProcess("/bin/sh", {"-c", "printf '%s|' \"$@\"", "sh", "two words", "it's", "$HOME", "a;b", ""});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "two words|it's|$HOME|a;b||");
}

TEST(RunProcessTest, UnsetVariablesAreLeftOutOfTheEnvironmentOnly) {
  ASSERT_EQ(::setenv("SINKHOLE_RUN_PROCESS_A", "kept", 1), 0);
  ASSERT_EQ(::setenv("SINKHOLE_RUN_PROCESS_B", "gone", 1), 0);
  const char* script = "echo ${SINKHOLE_RUN_PROCESS_A-unset} ${SINKHOLE_RUN_PROCESS_B-unset}";
  EXPECT_EQ(Shell(script).output, "kept gone\n");
  ProcessOptions options;
  options.unsetEnv = {"SINKHOLE_RUN_PROCESS_B"};
  EXPECT_EQ(Shell(script, options).output, "kept unset\n");
  // The test's own environment is untouched.
  EXPECT_STREQ(std::getenv("SINKHOLE_RUN_PROCESS_B"), "gone");
  ::unsetenv("SINKHOLE_RUN_PROCESS_A");
  ::unsetenv("SINKHOLE_RUN_PROCESS_B");
}

TEST(RunProcessTest, LinesAreSeenWhileTheProgramRuns) {
  // The program waits for a file the callback writes on seeing the first line, so it only ends
  // if that line arrived before it did.
  const sinkhole::test::TempDir dir;
  const std::string flag = dir / "flag";
  std::vector<std::string> seen;
  ProcessOptions options;
  options.onLine = [&](const std::string& line) {
    seen.push_back(line);
    if (seen.size() == 1)
      if (std::FILE* f = std::fopen(flag.c_str(), "w")) std::fclose(f);
  };
  const ProcessResult r = Shell("echo first; i=0; while [ ! -e '" + flag + "' ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done; "
                                "[ -e '" + flag + "' ] && printf 'second\\n\\nlast'",
                                options);
  EXPECT_EQ(r.exitCode, 0) << "the first line was not seen before the program went on";
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", ""}));  // the unended last line is not a line yet
  EXPECT_EQ(r.output, "first\nsecond\n\nlast");
}

TEST(RunProcessTest, AProgramThatCannotStartSaysWhy) {
  const ProcessResult r = RunProcess("/nonexistent/sinkhole", {"--help"});
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_EQ(r.output, "");
  EXPECT_NE(r.errors.find("cannot start /nonexistent/sinkhole"), std::string::npos) << r.errors;
}

TEST(RunProcessTest, SplitLinesKeepsAnUnendedLastLine) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"\n", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << '"' << c.text << '"';
}

}  // namespace
