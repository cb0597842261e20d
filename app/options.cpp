// The option table and the parser of the `sinkhole` command line.
#include "app/options.hpp"

#include <charconv>
#include <limits>

#include "app/autoplay_profile.hpp"

namespace sinkhole_app {

namespace {

// The whole text has to be the number: from_chars stops at the first character it cannot use, so
// "12x" leaves `end` short of the text's end and fails, as do "+5", " 5" and, for an unsigned T,
// "-1". Both bounds are inclusive, and `out` keeps its old value on failure.
template <class T>
bool ParseNumber(std::string_view text, T min, T max, T* out) {
  if (text.empty()) return false;
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (value < min || value > max) return false;
  *out = value;
  return true;
}

// An applier for a positive int field.
auto PositiveInt(int Options::*field, const char* option) {
  // The lambda keeps the member pointer and the option's name, so one factory serves several
  // fields. The name is held as a bare pointer, which works because the table passes string
  // literals.
  return [field, option](Options& o, std::string_view v, std::string* error) {
    int n = 0;
    // The minimum of 1 keeps 0 free: in frames, stages and screenshotFrame a 0 means that the
    // option was not given.
    if (!ParseNumber(v, 1, std::numeric_limits<int>::max(), &n)) {
      *error = std::string(option) + " needs a positive whole number, not '" + std::string(v) + "'";
      return false;
    }
    o.*field = n;
    return true;
  };
}

// An empty path, as in "--store=", is refused because an empty string in these fields stands for
// an option that was not given.
auto Path(std::string Options::*field, const char* option) {
  return [field, option](Options& o, std::string_view v, std::string* error) {
    if (v.empty()) {
      *error = std::string(option) + " needs a path";
      return false;
    }
    o.*field = std::string(v);
    return true;
  };
}

// Splits at the first x, so "540x960" gives 540 and 960, while "540x960x2" fails because "960x2"
// is not a whole number. The fields of `o` change only once both halves are valid.
bool ApplySize(Options& o, std::string_view v, std::string* error) {
  const std::size_t x = v.find('x');
  int w = 0, h = 0;
  constexpr int kMax = 16384;
  // The npos test has to come first: npos + 1 wraps to 0, and the second half would then be the
  // whole text.
  if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), 1, kMax, &w) ||
      !ParseNumber(v.substr(x + 1), 1, kMax, &h)) {
    *error = "--size needs WIDTHxHEIGHT in pixels (each 1 to 16384), like 540x960, not '" +
             std::string(v) + "'";
    return false;
  }
  o.width = w;
  o.height = h;
  // Noted separately because "--size 540x960" leaves the same numbers as the defaults, yet must
  // still clash with --replay.
  o.sizeGiven = true;
  return true;
}

// Every 64-bit value is a valid seed, 0 included, so no number is left to mean "not given". The
// optional field does that, and main draws a random seed when it is empty.
bool ApplySeed(Options& o, std::string_view v, std::string* error) {
  std::uint64_t seed = 0;
  if (!ParseNumber(v, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max(), &seed)) {
    *error = "--seed needs a whole number from 0 to 18446744073709551615, not '" + std::string(v) + "'";
    return false;
  }
  o.seed = seed;
  return true;
}

}  // namespace

const std::vector<OptionSpec>& OptionTable() {
  // Built on the first call and kept until the program ends, so ParseOptions can hold a pointer to
  // a row. A flag's applier returns the value of its assignment, which is true and so reports
  // success as well.
  static const std::vector<OptionSpec> table = {
      {"--help", nullptr, "show this text and exit",
       [](Options& o, std::string_view, std::string*) { return o.help = true; }},
      {"--headless", nullptr, "run without a window, at a fixed 1/60 s per frame",
       [](Options& o, std::string_view, std::string*) { return o.headless = true; }},
      {"--frames", "N", "stop after N frames (default: until the window is closed)",
       PositiveInt(&Options::frames, "--frames")},
      {"--size", "WxH", "window or picture size in pixels (default: 540x960)", ApplySize},
      {"--seed", "N", "seed of the random generator, for repeatable runs", ApplySeed},
      {"--store", "PATH", "the save store file (default: $XDG_DATA_HOME/sinkhole/store.db)",
       Path(&Options::storePath, "--store")},
      {"--screenshot", "PATH", "write a PNG of one frame to PATH",
       Path(&Options::screenshotPath, "--screenshot")},
      {"--screenshot-frame", "N", "the frame --screenshot takes (default: the last)",
       PositiveInt(&Options::screenshotFrame, "--screenshot-frame")},
      {"--trace", "PATH", "write one JSON line per game event to PATH", Path(&Options::tracePath, "--trace")},
      {"--autoplay", "PROFILE",
       "let the built-in bot play (through the same input as a person); PROFILE is expert (the default), casual or idle",
       [](Options& o, std::string_view v, std::string* error) {
         // main dereferences the parsed profile, so an unknown name has to be stopped here. An
         // empty value, from "--autoplay" or "--autoplay=", leaves the default profile in place.
         if (!v.empty() && !ParseAutoplayProfile(v)) {
           *error = "--autoplay takes expert, casual or idle, not '" + std::string(v) + "'";
           return false;
         }
         if (!v.empty()) o.autoplayProfile = std::string(v);
         return o.autoplay = true;
       },
       true},
      {"--stats", "PATH", "with --autoplay: write one JSON line per stage end to PATH",
       Path(&Options::statsPath, "--stats")},
      {"--stages", "N", "stop after N stage ends, printing one line per stage",
       PositiveInt(&Options::stages, "--stages")},
      {"--bench", nullptr, "print frame-time statistics (median, p99, max) per phase at the end",
       [](Options& o, std::string_view, std::string*) { return o.bench = true; }},
      {"--mute", nullptr, "play without sound effects",
       [](Options& o, std::string_view, std::string*) { return o.mute = true; }},
      {"--sound", nullptr, "with --headless: open the audio device all the same (silent: SDL's dummy driver)",
       [](Options& o, std::string_view, std::string*) { return o.sound = true; }},
      {"--uncapped", nullptr, "draw as fast as it can: no vsync and no 60 fps cap (to measure the frame rate)",
       [](Options& o, std::string_view, std::string*) { return o.uncapped = true; }},
      {"--data", "PATH", "the game's data folder (default: $SINKHOLE_DATA_DIR, else content/data)",
       Path(&Options::dataPath, "--data")},
      {"--record", "PATH", "write a recording of this run (seed, data, size, every input event) to PATH",
       Path(&Options::recordPath, "--record")},
      {"--replay", "PATH", "play a recording back frame for frame (headless or in a window)",
       Path(&Options::replayPath, "--replay")},
      {"--replay-anyway", nullptr, "replay even when the recording was made by another program or data",
       [](Options& o, std::string_view, std::string*) { return o.replayAnyway = true; }},
      {"--test-scene", nullptr, "show the engine's test scene instead of the game",
       [](Options& o, std::string_view, std::string*) { return o.testScene = true; }},
  };
  return table;
}

bool ParseOptions(int argc, const char* const* argv, Options* out, std::string* error) {
  // Parsed into a local copy, so that `out` stays as the caller had it when anything fails.
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view inlineValue;
    bool hasInlineValue = false;
    // Cuts at the first '=' only, so "--store=a=b" yields the value "a=b". The bool is needed
    // beside the text because "--store=" gives a value that is empty, which is not the same as
    // giving none.
    if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInlineValue = true;
    }
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : OptionTable())
      if (arg == s.name) spec = &s;
    if (!spec) {
      *error = arg.rfind("-", 0) == 0 ? "unknown option '" + std::string(arg) + "'"
                                      : "unexpected argument '" + std::string(arg) + "'";
      return false;
    }
    std::string_view value;
    // An optional value comes only from the '=' form. In "--autoplay casual" the second word is
    // not consumed here; the next turn of the loop refuses it as an unexpected argument.
    if (spec->valueName && spec->valueOptional) {
      value = inlineValue;
    } else if (spec->valueName) {
      if (hasInlineValue) {
        value = inlineValue;
      } else if (i + 1 < argc) {
        // Takes the next argument whatever it looks like and moves `i` past it: "--frames --mute"
        // hands "--mute" to the number parser, which refuses it.
        value = argv[++i];
      } else {
        *error = std::string(spec->name) + " needs a value (" + spec->valueName + ")";
        return false;
      }
    } else if (hasInlineValue) {
      *error = std::string(spec->name) + " takes no value";
      return false;
    }
    // Options apply in command-line order, so when one with a value is repeated the last value
    // wins.
    if (!spec->apply(o, value, error)) return false;
  }
  // Help skips the combination checks below, so "--help --headless" still prints the usage. An
  // unknown option or a bad value has already failed in the loop.
  if (o.help) {
    *out = o;
    return true;
  }
  if (!o.replayPath.empty()) {
    // The recording holds the seed, the size and the input: nothing may stand in for them.
    const char* clash = !o.recordPath.empty() ? "--record" : o.autoplay ? "--autoplay" : o.seed ? "--seed"
                        : o.sizeGiven ? "--size" : o.testScene ? "--test-scene" : nullptr;
    // Only the first clash in the chain is named; with both --record and --seed given, the message
    // speaks of --record.
    if (clash) {
      *error = std::string("--replay takes the seed, the size and the input from the recording: it cannot be "
                           "combined with ") + clash;
      return false;
    }
  } else if (o.replayAnyway) {
    *error = "--replay-anyway needs --replay PATH";
    return false;
  }
  // A headless run has no window to close: it needs an end, a frame count or a number of stage
  // ends that the bot will reach (nobody else can play it); a replay ends with its recording.
  if (o.headless && o.frames == 0 && o.replayPath.empty() && (o.stages == 0 || !o.autoplay)) {
    *error = o.stages > 0 ? "--headless --stages N needs --autoplay (or --frames N)" : "--headless needs --frames N";
    return false;
  }
  if (o.screenshotFrame > 0 && o.screenshotPath.empty()) {
    *error = "--screenshot-frame needs --screenshot PATH";
    return false;
  }
  // Frames count from 1, so with --frames 60 the last picture possible is frame 60 and
  // --screenshot-frame 61 is refused. Without --frames there is no known end to compare with.
  if (o.screenshotFrame > 0 && o.frames > 0 && o.screenshotFrame > o.frames) {
    *error = "--screenshot-frame " + std::to_string(o.screenshotFrame) + " is after the last frame (--frames " +
             std::to_string(o.frames) + ")";
    return false;
  }
  *out = o;
  return true;
}

std::string Usage(std::string_view program) {
  std::string text = "usage: " + std::string(program) + " [options]\n\n"
                     "Starts the game in a window, or without one with --headless.\n\noptions:\n";
  std::size_t width = 0;
  auto label = [](const OptionSpec& s) {
    if (s.valueName && s.valueOptional) return std::string(s.name) + "[=" + s.valueName + "]";
    return std::string(s.name) + (s.valueName ? std::string(" ") + s.valueName : "");
  };
  // The first pass finds the widest label so that the second can align the help texts. The widest
  // is 20 characters ("--screenshot-frame N"), so "--mute" with 6 gets 20 - 6 + 2 = 16 spaces.
  // Both passes must use the same `label`, or the unsigned subtraction could wrap.
  for (const OptionSpec& s : OptionTable()) width = std::max(width, label(s).size());
  for (const OptionSpec& s : OptionTable()) {
    const std::string l = label(s);
    text += "  " + l + std::string(width - l.size() + 2, ' ') + s.help + "\n";
  }
  text += "\nWithout a display, run it under a virtual X server (xvfb-run -a " + std::string(program) +
          ") or with --headless.\n";
  return text;
}

}  // namespace sinkhole_app
