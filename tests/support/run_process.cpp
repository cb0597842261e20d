// RunProcess: posix_spawn with stdout (and stderr) on pipes, read with poll until both close.
#include "tests/support/run_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace sinkhole::test {

namespace {

// Both ends of a pipe, closed when it goes.
struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool ok() const { return read >= 0; }
  void CloseRead() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void CloseWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

// The parent's environment without the variables named in `unset` or set anew in `set`, then
// those of `set`.
std::vector<std::string> Environment(const std::vector<std::string>& unset, const std::vector<std::string>& set) {
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const std::string name = nameOf(entry);
    bool keep = true;
    for (const std::string& u : unset) keep = keep && u != name;
    for (const std::string& s : set) keep = keep && nameOf(s) != name;
    if (keep) env.push_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
  ProcessResult result;
  Pipe out, err;
  if (!out.ok() || (!options.mergeStderr && !err.ok())) {
    result.errors = "cannot make a pipe: " + std::string(std::strerror(errno));
    return result;
  }

  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = Environment(options.unsetEnv, options.setEnv);
  std::vector<char*> argvPointers = Pointers(argv), envPointers = Pointers(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, options.mergeStderr ? out.write : err.write, STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child holds its own copies of the write ends; the pipes read as closed once it exits.
  out.CloseWrite();
  err.CloseWrite();
  if (spawned != 0) {
    result.errors = "cannot start " + program + ": " + std::strerror(spawned);
    return result;
  }

  std::string pending;  // stdout since the last newline
  auto takeOutput = [&](const char* data, std::size_t size) {
    result.output.append(data, size);
    if (!options.onLine) return;
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] != '\n') {
        pending += data[i];
        continue;
      }
      options.onLine(pending);
      pending.clear();
    }
  };

  char buffer[4096];
  while (out.read >= 0 || err.read >= 0) {
    pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};  // poll skips negative fds
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        i == 0 ? out.CloseRead() : err.CloseRead();
      } else if (i == 0) {
        takeOutput(buffer, static_cast<std::size_t>(n));
      } else {
        result.errors.append(buffer, static_cast<std::size_t>(n));
      }
    }
  }

  // After a failed poll the program may be stuck writing: closing the pipes lets it go on.
  out.CloseRead();
  err.CloseRead();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace sinkhole::test
