// Recordings: the writer's per-frame lines and the defensive reader, the data folder's hash
// and the program's version.
#include "app/recording.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string_view>

namespace sinkhole_app {

namespace {

// Must be the first line of a recording, compared in full; the writer and the reader share this
// constant.
constexpr const char* kMagic = "sinkhole-recording 1";
constexpr std::size_t kMaxLine = 64 * 1024;            // the save line is the longest
constexpr std::size_t kMaxEventsPerFrame = 4096;
constexpr std::int64_t kMaxFrames = 50'000'000;         // about nine days at 60 fps
constexpr std::size_t kMaxVersionChars = 200;
constexpr float kMaxCoordinate = 1.0e6f;
constexpr const char* kRelease = "0.1";

// Zero-padded to 16 digits, the exact length the reader demands of a data hash; the 17th character
// is the terminating NUL.
std::string Hex64(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// A running 64-bit FNV-1a hash: each byte is XORed in before the multiplication. The state carries
// over between calls, so the result depends on the order in which data is added, not on how it is
// cut into pieces.
struct Fnv {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void Add(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  }
  void AddFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char buffer[1 << 16];
    while (in) {
      // The last read usually comes up short and ends the loop, so gcount, not the buffer's size,
      // says how many bytes to add.
      in.read(buffer, sizeof buffer);
      Add(buffer, static_cast<std::size_t>(in.gcount()));
    }
  }
};

// Splits at single spaces.
std::vector<std::string_view> Words(std::string_view line) {
  // There is always at least one word, so the caller can use w[0] even for an empty line. Two
  // spaces in a row or a trailing space give an empty word, which makes the caller's field counts
  // fail. The views point into `line` and hold only until it changes.
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    out.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Accepts the text only when all of it is one number within the inclusive bounds; `out` is
// untouched otherwise.
template <class T>
bool Integer(std::string_view text, T min, T max, T* out) {
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
  *out = v;
  return true;
}

// A float as the writer spells it (%a), or plain decimal; finite and within `limit`.
bool Float(std::string_view text, float limit, float* out) {
  if (text.empty() || text.size() > 40) return false;
  // strtof needs a terminated string, which a view into the line is not. The length check above
  // bounds this copy.
  const std::string s(text);
  char* end = nullptr;
  errno = 0;
  const float v = std::strtof(s.c_str(), &end);
  // Comparing `end` with the end of the string refuses trailing characters, and the finite test
  // refuses "nan" and "inf", which strtof accepts.
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v) || std::fabs(v) > limit) return false;
  *out = v;
  return true;
}

// Hexadecimal notation keeps each bit of the float, so a replay gets exactly the recorded value:
// 0.5 is written as 0x1p-1.
std::string FloatText(float v) {
  char text[48];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(v));
  return text;
}

// Expects six words, the leading "e" included: "e m d 0 0x1p+3 0x1p+4" is mouse button 0 pressed
// at (8, 16). The letter m means mouse in the second word but move in the third. On failure `e`
// may be partly filled, so the caller drops it.
bool ParseEvent(const std::vector<std::string_view>& w, engine::PointerEvent* e, std::string* why) {
  using engine::PointerEvent;
  if (w.size() != 6) {
    *why = "an event needs 5 fields (device, type, id, x, y)";
    return false;
  }
  if (w[1] == "m") e->device = PointerEvent::Device::Mouse;
  else if (w[1] == "f") e->device = PointerEvent::Device::Finger;
  else return *why = "unknown device '" + std::string(w[1].substr(0, 8)) + "'", false;
  if (w[2] == "d") e->type = PointerEvent::Type::Down;
  else if (w[2] == "m") e->type = PointerEvent::Type::Move;
  else if (w[2] == "u") e->type = PointerEvent::Type::Up;
  else if (w[2] == "c") e->type = PointerEvent::Type::CancelAll;
  else return *why = "unknown event type '" + std::string(w[2].substr(0, 8)) + "'", false;
  if (!Integer<std::int64_t>(w[3], INT64_MIN, INT64_MAX, &e->id)) return *why = "bad id", false;
  // For a mouse the id is the button's number. CancelAll is exempt from the range.
  if (e->device == PointerEvent::Device::Mouse && e->type != PointerEvent::Type::CancelAll && (e->id < 0 || e->id > 31))
    return *why = "a mouse button must be 0 to 31", false;
  if (!Float(w[4], kMaxCoordinate, &e->position.x) || !Float(w[5], kMaxCoordinate, &e->position.y))
    return *why = "bad position", false;
  return true;
}

}  // namespace

// Reads line by line: the magic line, then five header lines in any order and once each, then
// frames. An "s" or "e" line belongs to the latest "f" line before it. The first line that breaks
// a rule ends the reading, and no partial recording is returned.
std::optional<Recording> ReadRecording(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path.string() + ": cannot open the recording: " + std::strerror(errno);
    return std::nullopt;
  }
  Recording r;
  bool haveVersion = false, haveData = false, haveSeed = false, haveSize = false, haveSave = false;
  std::string line;
  long number = 0;
  auto fail = [&](const std::string& why) {
    *error = path.string() + " line " + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  for (;;) {
    line.clear();
    // Bounded read of one line; a last line without its newline was cut by a killed run.
    bool ended = false;
    for (int c; (c = in.get()) != EOF;) {
      if (c == '\n') {
        ended = true;
        break;
      }
      if (line.size() >= kMaxLine) return fail("a line longer than " + std::to_string(kMaxLine) + " characters");
      line.push_back(static_cast<char>(c));
    }
    // Leaves the loop at the end of the file and drops a line that has no newline. The complete
    // lines before it still count, so a recording cut short can be replayed up to there.
    if (!ended) break;
    ++number;
    if (number == 1) {
      if (line != kMagic) return fail("not a sinkhole recording (it must begin with \"" + std::string(kMagic) + "\")");
      continue;
    }
    const std::vector<std::string_view> w = Words(line);
    const std::string_view key = w[0];
    // True while at least one of the five header fields is missing. Frames are refused until then,
    // and header lines afterwards.
    const bool header = !haveVersion || !haveData || !haveSeed || !haveSize || !haveSave;
    if (key == "f") {
      if (header) return fail("a frame before the header is complete (version, data, seed, size, save)");
      std::int64_t frame = 0;
      float dt = 0.0f;
      if (w.size() != 3 || !Integer<std::int64_t>(w[1], 1, kMaxFrames, &frame)) return fail("bad frame line");
      // Frames must run 1, 2, 3 without gaps, because the replay finds a frame by its number minus
      // one.
      if (frame != static_cast<std::int64_t>(r.frames.size()) + 1)
        return fail("frame " + std::to_string(frame) + " where frame " + std::to_string(r.frames.size() + 1) + " was due");
      if (!Float(w[2], 1.0f, &dt) || dt <= 0.0f) return fail("a frame time must be above 0 and at most 1 s");
      // Width and height start at 0, meaning no resize; a following "s" line fills them in.
      r.frames.push_back(RecordedFrame{frame, dt, 0, 0, {}});
    } else if (key == "s") {
      if (r.frames.empty()) return fail("a resize before the first frame");
      RecordedFrame& f = r.frames.back();
      if (w.size() != 3 || !Integer(w[1], 1, 16384, &f.width) || !Integer(w[2], 1, 16384, &f.height))
        return fail("a resize needs two whole numbers from 1 to 16384");
    } else if (key == "e") {
      if (r.frames.empty()) return fail("an event before the first frame");
      if (r.frames.back().events.size() >= kMaxEventsPerFrame)
        return fail("more than " + std::to_string(kMaxEventsPerFrame) + " events in one frame");
      engine::PointerEvent e;
      std::string why;
      if (!ParseEvent(w, &e, &why)) return fail(why);
      r.frames.back().events.push_back(e);
    } else if (!header) {
      return fail("unexpected line after the header: '" + line.substr(0, 20) + "'");
    } else if (key == "version" && !haveVersion) {
      // The version is the rest of the line after "version " (8 characters), not the second word,
      // since ProgramVersion puts a space in it. The min keeps substr in range for a bare
      // "version" of 7 characters, which then fails as empty.
      r.version = line.substr(std::min<std::size_t>(line.size(), 8));
      if (r.version.empty() || r.version.size() > kMaxVersionChars) return fail("bad version");
      haveVersion = true;
    } else if (key == "data" && !haveData) {
      if (w.size() != 2 || w[1].size() != 16 || w[1].find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return fail("the data hash must be 16 hex digits");
      r.dataHash = std::string(w[1]);
      haveData = true;
    } else if (key == "seed" && !haveSeed) {
      if (w.size() != 2 || !Integer<std::uint64_t>(w[1], 0, UINT64_MAX, &r.seed)) return fail("bad seed");
      haveSeed = true;
    } else if (key == "size" && !haveSize) {
      if (w.size() != 3 || !Integer(w[1], 1, 16384, &r.width) || !Integer(w[2], 1, 16384, &r.height))
        return fail("the size must be two whole numbers from 1 to 16384");
      haveSize = true;
    } else if (key == "save" && !haveSave) {
      // "save " is 5 characters, so at least one must follow. The rest is kept whole, spaces
      // included, and a lone "-" leaves the save unset.
      if (line.size() < 6) return fail("the save line needs a record or '-'");
      const std::string value = line.substr(5);
      if (value != "-") r.save = value;
      haveSave = true;
    } else {
      return fail("unexpected or repeated line '" + line.substr(0, 20) + "'");
    }
  }
  // A read error also ends the loop, so it has to be told apart from the normal end of the file.
  if (in.bad()) return fail("cannot read the recording");
  if (number == 0) {
    *error = path.string() + ": the recording is empty";
    return std::nullopt;
  }
  // Needed for a file that ends without a frame, since only a frame line checks the header inside
  // the loop.
  if (!haveVersion || !haveData || !haveSeed || !haveSize || !haveSave)
    return fail("the recording ends before its header is complete");
  return r;
}

RecordingWriter::~RecordingWriter() {
  if (file_) std::fclose(file_);
}

// Writes the header in the form ReadRecording expects. A save containing a newline would break the
// one-line-per-field format, so it is written as "-", like a missing one.
bool RecordingWriter::Open(const std::filesystem::path& path, const Recording& h, std::string* error) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    *error = "cannot write the recording '" + path.string() + "': " + std::strerror(errno);
    return false;
  }
  std::string head = std::string(kMagic) + "\nversion " + h.version + "\ndata " + h.dataHash + "\nseed " +
                     std::to_string(h.seed) + "\nsize " + std::to_string(h.width) + " " + std::to_string(h.height) +
                     "\nsave " + (h.save && h.save->find('\n') == std::string::npos ? *h.save : std::string("-")) + "\n";
  // WriteFrame compares against these, so the first frame gets an "s" line only if the size has
  // changed since the header.
  width_ = h.width;
  height_ = h.height;
  if (std::fputs(head.c_str(), file_) < 0 || std::fflush(file_) != 0) {
    *error = "cannot write the recording '" + path.string() + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

void RecordingWriter::WriteFrame(std::int64_t frame, float deltaTime, int width, int height,
                                 const std::vector<engine::PointerEvent>& events) {
  // Once a write has failed nothing more is written, so the error is reported once and no frame
  // follows a gap.
  if (!file_ || failed_) return;
  using engine::PointerEvent;
  line_.clear();
  line_ += "f " + std::to_string(frame) + " " + FloatText(deltaTime) + "\n";
  // The resize comes after the "f" line because the reader attaches it to the latest frame.
  if (width != width_ || height != height_) {
    line_ += "s " + std::to_string(width) + " " + std::to_string(height) + "\n";
    width_ = width;
    height_ = height;
  }
  for (const PointerEvent& e : events) {
    line_ += "e ";
    line_ += e.device == PointerEvent::Device::Mouse ? "m " : "f ";
    line_ += e.type == PointerEvent::Type::Down   ? "d "
             : e.type == PointerEvent::Type::Move ? "m "
             : e.type == PointerEvent::Type::Up   ? "u "
                                                  : "c ";
    line_ += std::to_string(e.id) + " " + FloatText(e.position.x) + " " + FloatText(e.position.y) + "\n";
  }
  // The frame goes out as one block and is flushed at once, so frames already written survive if
  // the process is killed.
  if (std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size() || std::fflush(file_) != 0) {
    failed_ = true;
    std::fprintf(stderr, "sinkhole: the recording cannot be written any further: %s\n", std::strerror(errno));
  }
}

std::string DataFolderHash(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  // Directory iteration has no fixed order, and the hash depends on order; sorting makes the same
  // folder give the same hash each time.
  std::sort(files.begin(), files.end());
  Fnv fnv;
  for (const auto& f : files) {
    // Relative paths keep the folder's location out of the hash, so a copy elsewhere matches,
    // while renaming a file changes it.
    const std::string rel = f.lexically_relative(root).generic_string();
    fnv.Add(rel.data(), rel.size() + 1);  // with the NUL: names and contents cannot run together
    fnv.AddFile(f);
  }
  return Hex64(fnv.h);
}

// The hash covers the running executable's own bytes, so a build that differs in them counts as
// another program even with the same release number.
std::string ProgramVersion() {
  Fnv fnv;
  fnv.AddFile("/proc/self/exe");
  return std::string(kRelease) + " exe-" + Hex64(fnv.h);
}

}  // namespace sinkhole_app
