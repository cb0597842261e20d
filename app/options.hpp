// The command line of the `sinkhole` executable: one table of options, parsed into Options.
//
// To add an option, add a field to Options and a row to the table in options.cpp; the usage
// text and the error messages follow from the row.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sinkhole_app {

struct Options {
  bool help = false;
  bool headless = false;
  int frames = 0;                       // 0: until the window is closed
  int width = 540, height = 960;        // window (or offscreen picture) size in pixels
  std::optional<std::uint64_t> seed;    // the engine's random generator
  std::string storePath;                // the key-value store file; empty: the default place
  std::string screenshotPath;           // PNG written at screenshotFrame
  int screenshotFrame = 0;              // 1-based; 0: the last frame
  std::string tracePath;                // one JSON line per game event; empty: no trace
  bool testScene = false;               // the engine's test scene instead of the game
  bool autoplay = false;                // the bot plays through the input layer
  std::string autoplayProfile = "expert";  // how well it plays: expert, casual or idle
  std::string statsPath;                // one JSON line per stage end; empty: none
  int stages = 0;                       // stop after this many stage ends; 0: never
  bool bench = false;
  bool sound = false;                   // headless: open the audio device all the same
  bool uncapped = false;                // windowed: no vsync and no frame-rate cap                   // print the frame-time statistics per phase at the end
  bool mute = false;                    // no sound effects
  std::string dataPath;                 // the game's data folder; empty: content/data
  std::string recordPath;               // write a recording of this run; empty: none
  std::string replayPath;               // play a recording back; empty: none
  bool replayAnyway = false;            // replay even if the program or the data differ
  bool sizeGiven = false;               // --size was on the command line
};

struct OptionSpec {
  const char* name;       // "--frames"
  const char* valueName;  // "N", or null for a flag
  const char* help;
  // Applies the value (empty for a flag); false with `error` set when it is not acceptable.
  std::function<bool(Options&, std::string_view value, std::string* error)> apply;
  bool valueOptional = false;  // the value may be given only as --name=VALUE, or left out
};

const std::vector<OptionSpec>& OptionTable();

// Parses argv[1..]; false with a one-line `error` naming the offending option or value.
bool ParseOptions(int argc, const char* const* argv, Options* out, std::string* error);

// The usage text that --help prints.
std::string Usage(std::string_view program);

}  // namespace sinkhole_app
