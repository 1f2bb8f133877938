// Scoped exchange of the file class: installs a class into FileClass for the life of
// the guard and restores the previous one when it ends. The installed class must
// outlive the guard and every file object made while it was installed.
#pragma once

#include "foundation/unitUtils.h"

class TFileClassGuard {
public:
  explicit TFileClassGuard(const TFileClass& fileClass) : previous_(FileClass) {
    FileClass = &fileClass;
  }
  ~TFileClassGuard() { FileClass = previous_; }
  TFileClassGuard(const TFileClassGuard&) = delete;
  TFileClassGuard& operator=(const TFileClassGuard&) = delete;

private:
  const TFileClass* previous_;
};
