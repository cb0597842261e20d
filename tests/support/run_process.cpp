// RunProcess: posix_spawn with stdout (and stderr) on pipes, read with poll until both close.
#include "tests/support/run_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

// Whether `path` is an ELF program for the CPU this code was built for. Under user-mode
// emulation a file of the emulator's system root (QEMU_LD_PREFIX) shadows the host's file of
// the same path when it is read, but a started program is the host's: such paths are the
// host's own programs.
bool IsProgramForThisCpu(const std::string& path) {
  const char* root = std::getenv("QEMU_LD_PREFIX");
  if (root && *root && ::access((std::string(root) + path).c_str(), F_OK) == 0) return false;
#if defined(__aarch64__)
  constexpr unsigned kMachine = 183;  // EM_AARCH64
#elif defined(__x86_64__)
  constexpr unsigned kMachine = 62;  // EM_X86_64
#else
  constexpr unsigned kMachine = 0;
#endif
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char header[20] = {};
  const bool read = ::read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header);
  ::close(fd);
  const unsigned machine = header[18] | (header[19] << 8);  // e_machine, little-endian targets
  return read && std::memcmp(header, "\x7f" "ELF", 4) == 0 && kMachine != 0 && machine == kMachine;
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

  // A path that names no runnable file is reported here, the same way on every platform (under
  // an emulator the spawned child's failure would only show as exit code 127).
  if (program.find('/') != std::string::npos && ::access(program.c_str(), X_OK) != 0) {
    result.errors = "cannot start " + program + ": " + std::strerror(errno);
    return result;
  }
  // A cross-built test runs the programs built for its own CPU through the same emulator that
  // runs the test itself (a process under user-mode emulation cannot start another target
  // binary directly); the host's own programs (/bin/sh) run as they are.
  // A host wrapper's target program among the arguments (`timeout 2 sinkhole ...`,
  // `prlimit --fsize=N sinkhole ...`) goes through the emulator the same way.
  std::vector<std::string> argv;
  const char* emulator = std::getenv("SINKHOLE_TEST_EMULATOR");
  const bool emulated = emulator && *emulator;
  if (emulated && IsProgramForThisCpu(program)) argv.push_back(emulator);
  argv.push_back(program);
  for (const std::string& arg : args) {
    if (emulated && arg.find('/') != std::string::npos && IsProgramForThisCpu(arg)) argv.push_back(emulator);
    argv.push_back(arg);
  }
  std::vector<std::string> env = Environment(options.unsetEnv, options.setEnv);
  std::vector<char*> argvPointers = Pointers(argv), envPointers = Pointers(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, options.mergeStderr ? out.write : err.write, STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv.front().c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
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
