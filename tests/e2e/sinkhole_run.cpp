// Running the executable with its output captured.
#include "tests/e2e/sinkhole_run.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace e2e {

namespace {
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
}  // namespace

RunResult RunSinkhole(const std::vector<std::string>& args, const std::function<void(const std::string&)>& onLine) {
  TempDir errDir;
  const std::string errFile = errDir / "stderr.txt";
  std::string command = Quote(SINKHOLE_EXE);
  for (const std::string& a : args) command += " " + Quote(a);
  command += " 2>" + Quote(errFile);
  RunResult r;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    if (onLine) onLine(line);
    r.lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) r.lines.push_back(line);
  const int status = ::pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errFile);
  std::stringstream text;
  text << err.rdbuf();
  r.errors = text.str();
  return r;
}

std::string StageLine::SaveJson() const {
  return "{\"stageLevel\":" + std::to_string(stageLevel) + ",\"scaleLevel\":" + std::to_string(scaleLevel) +
         ",\"timerLevel\":" + std::to_string(timerLevel) + ",\"pointLevel\":" + std::to_string(pointLevel) +
         ",\"coin\":" + std::to_string(coins) + "}";
}

std::optional<StageLine> ParseStageLine(const std::string& line) {
  std::istringstream in(line);
  std::map<std::string, std::string> fields;
  for (std::string name, value; in >> name >> value;) fields[name] = value;
  const char* needed[] = {"stage", "level", "collected", "result", "coins", "stageLevel", "scaleLevel", "timerLevel", "pointLevel"};
  for (const char* n : needed)
    if (!fields.count(n)) return std::nullopt;
  if (line.rfind("stage ", 0) != 0) return std::nullopt;
  StageLine s;
  s.stage = std::stoi(fields["stage"]);
  s.level = std::stoi(fields["level"]);
  s.collected = std::stoi(fields["collected"]);
  s.coins = std::stoi(fields["coins"]);
  s.cleared = fields["result"] == "clear";
  if (!s.cleared && fields["result"] != "over") return std::nullopt;
  s.stageLevel = std::stoi(fields["stageLevel"]);
  s.scaleLevel = std::stoi(fields["scaleLevel"]);
  s.timerLevel = std::stoi(fields["timerLevel"]);
  s.pointLevel = std::stoi(fields["pointLevel"]);
  return s;
}

std::vector<StageLine> StageLines(const std::vector<std::string>& lines) {
  std::vector<StageLine> out;
  for (const std::string& l : lines)
    if (auto s = ParseStageLine(l)) out.push_back(*s);
  return out;
}

TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() / ("sinkhole-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace e2e
