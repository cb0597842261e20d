// Faults contained by the frame loop: a behaviour's callback or a routine's step that throws
// is logged once per distinct message, naming who threw, and the rest of the frame runs.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/fault.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"

using namespace engine;

namespace {

// Collects Error lines for as long as it lives. The sink captures this, so the object must stay
// where it was built, and the destructor resets the sink before the vector goes away.
struct ErrorLines {
  ErrorLines() {
    log::SetSink([this](log::Level level, std::string_view text) {
      if (level == log::Level::Error) lines.emplace_back(text);
    });
  }
  ~ErrorLines() { log::ResetSink(); }
  std::vector<std::string> lines;
};

// Global rather than a member of Thrower, so the order of calls across several behaviours lands in
// one list; a test clears it before use.
std::vector<std::string> g_calls;

// Throws from the callback named by `throwIn` while `throwing` holds, records every call.
struct Thrower : Behaviour<Thrower> {
  std::string name, throwIn;
  bool throwing = true;
  Thrower(std::string n, std::string where) : name(std::move(n)), throwIn(std::move(where)) {}
  // Records first and throws second, so a call that throws still shows up in the list. An empty
  // throwIn matches no callback.
  void Call(const char* callback) {
    g_calls.push_back(name + "." + callback);
    if (throwing && throwIn == callback) throw std::runtime_error(name + " broke in " + callback);
  }
  void Awake() override { Call("Awake"); }
  void OnEnable() override { Call("OnEnable"); }
  void Start() override { Call("Start"); }
  void Update() override { Call("Update"); }
  void OnDisable() override { Call("OnDisable"); }
};

struct Host : Behaviour<Host> {};

// With frames 0 no co_await is reached, so the first step itself throws. The count in the message
// gives each case its own text, which matters because equal messages are logged once.
Routine ThrowsAfter(int frames, int* reached) {
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
  *reached = 1;
  throw std::logic_error("routine step failed after " + std::to_string(frames) + " frames");
}
Routine Outer(int frames, int* reached, int* after) {
  co_await ThrowsAfter(frames, reached);
  *after = 1;  // never: the nested routine's throw ends the whole routine
}
// Counts before it suspends, so the first step already adds one. The int must outlive the routine.
Routine Counts(int* n) {
  for (;;) {
    ++*n;
    co_await NextFrame{};
  }
}

TEST(Faults, ACallbackThatThrowsIsLoggedOnceAndTheRestOfTheFrameRuns) {
  for (const char* callback : {"Awake", "OnEnable", "Start", "Update", "OnDisable"}) {
    SCOPED_TRACE(callback);
    g_calls.clear();
    // Declared before the loop and so destroyed after it: anything logged while the loop is torn
    // down still finds a live sink.
    ErrorLines errors;
    FrameLoop loop;
    Scene* scene = loop.scenes().CreateScene("S");
    SceneObject* object = scene->CreateObject("broken");
    object->AddBehaviour<Thrower>("a", callback);
    object->AddBehaviour<Thrower>("b", "");
    loop.RunFrames(3);
    // Runs OnDisable outside a frame; in the OnDisable case this is where the one expected line
    // comes from.
    object->SetActive(false);
    // b went through its whole life beside a's fault, in every frame.
    const std::vector<std::string> expected = {"b.Awake", "b.OnEnable", "b.Start", "b.Update", "b.Update", "b.Update", "b.OnDisable"};
    std::vector<std::string> bCalls;
    for (const std::string& c : g_calls)
      if (c.rfind("b.", 0) == 0) bCalls.push_back(c);
    EXPECT_EQ(bCalls, expected);
    ASSERT_EQ(errors.lines.size(), 1u) << "once, however many frames it throws";
    const std::string& line = errors.lines[0];
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(line.rfind(std::string(callback) + " of ", 0), 0u) << line;
    EXPECT_NE(line.find("Thrower on 'broken'"), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("a broke in ") + callback), std::string::npos) << line;
  }
}

TEST(Faults, DistinctMessagesAreEachLoggedOnce) {
  ErrorLines errors;
  // Only the difference is checked, so faults counted earlier do not matter.
  const std::uint64_t before = fault::Count();
  for (int i = 0; i < 6; ++i)
    fault::Report(i % 2 ? "odd" : "even", std::make_exception_ptr(std::runtime_error("x")));
  fault::Report("even", std::make_exception_ptr(42));  // not a std::exception
  EXPECT_EQ(fault::Count() - before, 7u);
  // Seven reports leave three texts: even with x, odd with x, then even with the int, which is
  // last.
  ASSERT_EQ(errors.lines.size(), 3u);
  EXPECT_NE(errors.lines[2].find("not a std::exception"), std::string::npos) << errors.lines[2];
}

TEST(Faults, ARoutineThatThrowsEndsWithItsOuterRoutinesAndOthersGoOn) {
  ErrorLines errors;
  FrameLoop loop;
  Host* host = loop.scenes().CreateScene("S")->CreateObject("host")->AddBehaviour<Host>();
  loop.Frame(1 / 60.f);
  struct Case { int frames; };  // a throw in the first step (inline) and in a later frame
  for (const Case c : {Case{0}, Case{2}}) {
    SCOPED_TRACE(c.frames);
    errors.lines.clear();
    int reached = 0, after = 0, ticks = 0;
    host->StartRoutine(Counts(&ticks));
    host->StartRoutine(Outer(c.frames, &reached, &after));
    loop.RunFrames(4);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(after, 0);
    // One step when started plus one in each of the 4 frames.
    EXPECT_EQ(ticks, 5) << "the other routine kept its pace";
    EXPECT_EQ(loop.runtime().routines().running(), 1u) << "the thrower is gone";
    // Counts never ends and holds a pointer to this pass's ticks, so it must stop before ticks
    // goes out of scope; it would also add to the next case's running count.
    host->StopAllRoutines();
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_EQ(errors.lines[0].rfind("a routine of ", 0), 0u) << errors.lines[0];
    EXPECT_NE(errors.lines[0].find("Host on 'host'"), std::string::npos) << errors.lines[0];
    EXPECT_NE(errors.lines[0].find("routine step failed"), std::string::npos) << errors.lines[0];
  }
}

}  // namespace
