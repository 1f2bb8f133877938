// Running a check in a child process: with the rights of an ordinary user (file
// permissions do not bind the superuser), or killed part-way.
#pragma once

#include <functional>
#include <string>

// Runs check in a forked child, which first gives up its rights to those of
// "nobody" when the test runs as root. The child's exit status: check's result, 10
// when the rights could not be given up, -1 when the child did not exit normally.
int RunAsOrdinaryUser(const std::function<int()>& check);
// RunAsOrdinaryUser for work that the rights should refuse with a TRefusal: 0 when
// work raises it, 1 when work returns.
template <typename TRefusal>
int RefusedToOrdinaryUser(const std::function<void()>& work) {
  return RunAsOrdinaryUser([&] {
    try {
      work();
      return 1;
    } catch (const TRefusal&) {
      return 0;
    }
  });
}
// Runs work in a forked child and gives its exit status (-1 when it did not exit
// normally). The child leaves with _exit: no destructor and no Close of the parent's
// objects runs in it, as when a program is killed.
int RunInChild(const std::function<int()>& work);
// Gives the folder and the named files in it rights for everybody (rwx for the
// folder, rw for the files), so that RunAsOrdinaryUser's child can use them.
void OpenForEverybody(const std::string& folder);
// Puts an entry at path that exists and is no folder, but that nobody can open, not
// even the superuser (a bound local socket).
void MakeUnopenableFile(const std::string& path);
