#include "bench/ui/BenchWindow.h"

#include <unistd.h>

#include <fstream>

#include "ui/StringGrid.h"

std::unique_ptr<TForm2> LoadedWindow(const std::string& basePath, benchmark::State& state,
                                     int width, int height) {
  auto window = std::make_unique<TForm2>(nullptr);
  window->setWindowTitle(QString::fromStdString(basePath));
  window->resize(width, height);
  window->show();
  window->LoadTable(0);
  if (window->SG->RowCount() > 2) return window;
  state.SkipWithError("the window did not load the table");
  return nullptr;
}

long long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}
