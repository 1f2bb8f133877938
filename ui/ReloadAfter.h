// Commands that may change a table's records leave its window showing the files as
// they now are, also when the command fails part way: the records may already have
// been moved, and a stale grid would send the next edit to the wrong record.
#pragma once

#include "ui/TableWindow.h"

#include <utility>

// Runs change; when it throws, window is reloaded (retry kind 1) before the error goes
// on to the caller. An error of that reload gives way to the first one.
template <class TChange>
void ReloadOnFailure(TTableWindow& window, TChange&& change) {
  try {
    change();
  } catch (...) {
    try {
      window.LoadTable(1);
    } catch (...) {
    }
    throw;
  }
}

// Runs change and then reloads window (retry kind 1), also when change throws.
template <class TChange>
void ReloadAfter(TTableWindow& window, TChange&& change) {
  ReloadOnFailure(window, std::forward<TChange>(change));
  window.LoadTable(1);
}
