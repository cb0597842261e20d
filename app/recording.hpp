// A run's recording: everything its outcome depends on, so that it can be played again frame
// for frame (what a player attaches to a bug report). A text file, one record per line:
//
//   sinkhole-recording 1
//   version 0.1 exe-5f3a9c0d12e4b7a8     the program that made it
//   data 9c2e4f...                       the data folder's content hash
//   seed 1                               the random generator's seed
//   size 540 960                         the window (or headless screen) size in pixels
//   save {"stageLevel":1,...}            the save record at the start ("save -": none)
//   f 1 0x1.111112p-6                    frame 1 and its frame time (exact, in hex)
//   s 600 900                            the window was resized: its size from this frame on
//   e m d 0 0x1.0ep+8 0x1.f4p+8          an input event of that frame: mouse/finger,
//   ...                                  down/move/up/cancel, button or finger id, x, y
//
// The writer flushes every frame, so a run that is killed leaves a file that replays up to its
// last whole frame. The reader treats the file as outside input: bounded sizes, every value
// checked, a clear error naming the line, and no crash on a truncated or garbage file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/pointer_event.hpp"

namespace sinkhole_app {

struct RecordedFrame {
  std::int64_t frame = 0;
  float deltaTime = 0.0f;
  int width = 0, height = 0;  // the screen's new size from this frame on; 0: unchanged
  std::vector<engine::PointerEvent> events;
};

struct Recording {
  std::string version;
  std::string dataHash;
  std::uint64_t seed = 0;
  int width = 0, height = 0;
  std::optional<std::string> save;  // the stored save record at the start, if there was one
  std::vector<RecordedFrame> frames;  // frame numbers 1, 2, 3... in order
};

// Reads a recording; nullopt with `error` set ("PATH line N: why") when it cannot be used. A
// last line cut short (the recording run was killed while writing it) is dropped silently.
std::optional<Recording> ReadRecording(const std::filesystem::path& path, std::string* error);

class RecordingWriter {
 public:
  RecordingWriter() = default;
  ~RecordingWriter();
  RecordingWriter(const RecordingWriter&) = delete;
  RecordingWriter& operator=(const RecordingWriter&) = delete;

  // Creates the file and writes the header; false with `error` set when it cannot.
  bool Open(const std::filesystem::path& path, const Recording& header, std::string* error);
  // One frame's time and input events, flushed at once.
  // `width` and `height` are the screen's size in this frame: a change from the last frame's
  // (or the header's) is written as a resize.
  void WriteFrame(std::int64_t frame, float deltaTime, int width, int height,
                  const std::vector<engine::PointerEvent>& events);
  bool isOpen() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  std::string line_;  // reused for every frame
  int width_ = 0, height_ = 0;  // the size last written
  bool failed_ = false;
};

// A hash of every file under `root` (relative paths and contents), as 16 hex digits.
std::string DataFolderHash(const std::filesystem::path& root);
// This program's version: the release number and a hash of the executable's own bytes.
std::string ProgramVersion();

}  // namespace sinkhole_app
