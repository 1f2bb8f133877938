// Standard output through a pipe; standard error into an unlinked temporary file, so
// that a program that writes much to both never waits on the test.
#include "tests/support/RunProgram.h"

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

TProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input) {
  TProgramResult result;
  int pipeEnds[2];
  // Both pipe ends close by themselves in the child at exec; the copy that adddup2 puts on its
  // standard output lacks that flag and stays open.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
  FILE* errors = std::tmpfile();
  if (!errors) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fileno(errors), STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  // posix_spawn finds the end of the arguments by this null pointer; the others point into argv's
  // strings, which outlive the call.
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  // The parent's write end is closed by now, so read returns 0 once no process holds the pipe open
  // for writing. Waiting for the child before reading could hang on a full pipe.
  if (spawned == 0) {
    result.Started = true;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) result.Output.append(buffer, size_t(got));
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The child wrote through the same open file, so the shared position stands behind its last
    // byte.
    std::rewind(errors);
    while ((got = ssize_t(std::fread(buffer, 1, sizeof buffer, errors))) > 0) result.Errors.append(buffer, size_t(got));
  }
  std::fclose(errors);
  ::close(pipeEnds[0]);
  return result;
}

bool ProgramExists(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }
