/*
 * Gives the outcome of a check as one int, whether it ran here or came back as a child's exit
 * status.
 */
#include "tests/engine/OtherUser.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

int Guarded(const std::function<int()>& check) {
  try {
    return check();
  } catch (...) {
    return 90;
  }
}

}  // namespace

int RunAsOrdinaryUser(const std::string& folder, const std::function<int()>& check) {
  std::filesystem::permissions(folder, std::filesystem::perms::all);
  if (geteuid() != 0) return Guarded(check);
  const pid_t child = fork();
  if (child < 0) return 92;
  if (child == 0) {
    const uid_t nobody = 65534;
    // The group goes first: once the user is changed, the process may no longer change its group.
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(91);
    _exit(Guarded(check));
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 93;
  return WEXITSTATUS(status);
}
