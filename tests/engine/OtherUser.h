// Running a check with the rights of an ordinary user: file permissions do not bind
// the superuser, so a test of a read-only table runs its check in a child process
// that has given its rights up to those of "nobody".
#pragma once

#include <functional>
#include <string>

// Runs check as "nobody" in a forked child when this process is the superuser, else
// right here; gives check's result (0 for success). folder is opened to everyone
// first, so that the other user may make and rename files in it. A check that
// raises gives 90; a child that cannot become "nobody" gives 91.
int RunAsOrdinaryUser(const std::string& folder, const std::function<int()>& check);
