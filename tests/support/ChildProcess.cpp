/*
 * Runs test work in a forked child and turns the child's end into one int, and prepares files for
 * such tests. The privileged variant is a wrapper: it drops rights inside the child and then runs
 * the check there, so the parent keeps its own rights.
 */
#include "tests/support/ChildProcess.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

int WaitFor(pid_t child) {
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunInChild(const std::function<int()>& work) {
  const pid_t child = fork();
  if (child == 0) _exit(work());
  return WaitFor(child);
}

int RunAsOrdinaryUser(const std::function<int()>& check) {
  return RunInChild([&] {
    const uid_t nobody = 65534;
    // The group goes first: once setuid has given up root, the process may no longer change its
    // group.
    if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) return 10;
    return check();
  });
}

void OpenForEverybody(const std::string& folder) {
  namespace fs = std::filesystem;
  fs::permissions(folder, fs::perms::all);
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Only regular files directly in the folder are changed; subfolders and their contents keep
    // their rights.
    if (entry.is_regular_file())
      fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                        fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  }
}

void MakeUnopenableFile(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path exactly as long as sun_path is refused too, because the terminating zero copied below
  // needs a byte.
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);  // the socket's file stays behind
  if (!bound) throw std::runtime_error("cannot bind a socket at " + path);
}
