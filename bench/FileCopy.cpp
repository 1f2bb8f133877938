/*
 * Copies a file with plain POSIX calls, carrying one ok flag through the steps so that opened
 * descriptors are closed on failure too.
 */
#include "bench/FileCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

bool CopyFile(const std::string& from, const std::string& to, bool sync) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = in >= 0 && out >= 0;
  std::vector<char> buffer(1 << 20);
  ssize_t got = 0;
  while (ok && (got = ::read(in, buffer.data(), buffer.size())) > 0)
    ok = ::write(out, buffer.data(), size_t(got)) == got;
  // got is 0 at the end of the file but -1 after a read error.
  ok = ok && got == 0 && (!sync || ::fsync(out) == 0);
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
  return ok;
}
