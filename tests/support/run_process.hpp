// Running a program from a test (the built `sinkhole` executable, mostly) with its output and
// exit code captured. The program is started directly with its arguments, no shell between,
// so paths and values need no quoting.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sinkhole::test {

struct ProcessOptions {
  // Variables left out of the program's environment (as `env -u NAME` does).
  std::vector<std::string> unsetEnv;
  // Variables set in the program's environment, as "NAME=value".
  std::vector<std::string> setEnv;
  // Whether stderr goes into `output` along with stdout, in the order written (as `2>&1`);
  // otherwise it is kept apart in `errors`.
  bool mergeStderr = true;
  // Sees each newline-ended line of stdout, without its newline, as soon as it is read, while
  // the program goes on.
  std::function<void(const std::string&)> onLine;
};

struct ProcessResult {
  // The program's exit status; -1 when it could not be started or a signal ended it.
  int exitCode = -1;
  std::string output;  // stdout, and stderr when merged
  std::string errors;  // stderr when not merged, or why the program could not be started
};

// Runs `program` (a path, or a name looked up in PATH) with `args` and waits for it to end.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

// `text` cut at each newline; a last line without one is kept, an empty end is not.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace sinkhole::test
