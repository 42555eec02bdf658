// Child scenarios in the native build: the test executable is started again
// with "--child <name>" and its standard output read through a pipe. There is
// no debugger output to collect.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/posix/unique_fd.h"
#include "base/testing/child_scenario.h"

extern char** environ;

namespace quillet {
namespace testing {
namespace {

using quillet::posix::UniqueFd;

// How long a test waits for a child to end before it ends it and fails.
constexpr int kProcessTimeoutMs = 60000;

// Waits for `pid` and returns its exit code, or 128 plus the signal that
// ended it.
unsigned long Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return static_cast<unsigned long>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128ul + WTERMSIG(status);
  return 1;
}

}  // namespace

ChildOutput RunSelf(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment,
                    const std::string& working_directory) {
  ChildOutput output;
  std::error_code error;
  const std::string executable =
      std::filesystem::read_symlink("/proc/self/exe", error).string();
  int pipe_ends[2];
  if (error || pipe2(pipe_ends, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "child: no executable path or pipe\n");
    return output;
  }
  UniqueFd read_end(pipe_ends[0]);
  UniqueFd write_end(pipe_ends[1]);

  // The child's standard output is the pipe's write end; every other
  // descriptor of ours closes on exec.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, write_end.get(), STDOUT_FILENO);
  if (!working_directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str());
  }
  std::vector<std::string> argv_strings = {executable};
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : argv_strings) argv.push_back(&argument[0]);
  argv.push_back(nullptr);
  std::vector<std::string> environment_strings = environment;
  std::vector<char*> envp;
  for (std::string& variable : environment_strings) {
    envp.push_back(&variable[0]);
  }
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawn_error = posix_spawn(&pid, executable.c_str(), &actions,
                                      nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Only the child holds the write end now, so the pipe ends with it.
  write_end.reset();
  if (spawn_error != 0) {
    std::fprintf(stderr, "child: %s\n", std::strerror(spawn_error));
    return output;
  }
  output.started = true;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(kProcessTimeoutMs);
  bool timed_out = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd readable = {read_end.get(), POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timed_out = ready == 0;
      break;
    }
    char chunk[4096];
    const ssize_t read_count = read(read_end.get(), chunk, sizeof(chunk));
    if (read_count < 0 && errno == EINTR) continue;
    if (read_count <= 0) break;
    output.standard_output.append(chunk, static_cast<size_t>(read_count));
  }
  read_end.reset();
  // A child that hangs is ended so that the test reports, not waits.
  if (timed_out) kill(pid, SIGKILL);
  output.exit_code = Reap(pid);
  if (timed_out) output.exit_code = 1;
  return output;
}

ChildOutput RunChildScenario(const std::string& name) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    environment.push_back(*variable);
  }
  return RunSelf({"--child", name}, environment, std::string());
}

}  // namespace testing
}  // namespace quillet
