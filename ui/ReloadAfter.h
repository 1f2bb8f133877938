// Commands that may change a table's records leave its window showing the files as
// they now are, also when the command fails part way: the records may already have
// been moved, and a stale grid would send the next edit to the wrong record.
#pragma once

#include "ui/Unit2.h"

// Runs change and then reloads window (retry kind 1). When change throws, the window
// is reloaded before the error goes on to the caller; an error of that reload gives
// way to the first one.
template <class TChange>
void ReloadAfter(TForm2& window, TChange&& change) {
  try {
    change();
  } catch (...) {
    try {
      window.LoadTable(1);
    } catch (...) {
    }
    throw;
  }
  window.LoadTable(1);
}
