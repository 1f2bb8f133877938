/*
 * Gives the benchmarks a loaded table window, reads the process's resident pages, and runs the
 * current binary again with one more environment variable. In the start measurement the parent
 * blocks in RunSelfWith while its child runs StartToFirstPaint, which pumps events until an
 * application-wide filter has seen the grid's paint, then exits with 0.
 */
#include "bench/ui/BenchWindow.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ui/StringGrid.h"
#include "ui/MainWindow.h"

extern char** environ;

namespace {

// Notes the first paint of a table window's data grid anywhere in the program.
class TGridPaintWatch : public QObject {
public:
  // The filter hangs on the application object, so a QApplication must exist before a watch is
  // made.
  TGridPaintWatch() { qApp->installEventFilter(this); }
  ~TGridPaintWatch() override { qApp->removeEventFilter(this); }
  bool Painted = false;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      // A scroll area's contents are painted on its viewport, so the grid is looked for as the
      // parent; headers share that parent and are ruled out by the viewport test.
      auto* grid = qobject_cast<TStringGrid*>(watched->parent());
      if (grid && grid->objectName() == QLatin1String("SG") && watched == grid->viewport())
        Painted = true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<TTableWindow> LoadedWindow(const std::string& basePath, benchmark::State& state,
                                           int width, int height) {
  auto window = std::make_unique<TTableWindow>(QString::fromStdString(basePath), nullptr);
  window->resize(width, height);
  window->show();
  window->LoadTable(0);
  // RowCount includes the heading row: two records give 3 and pass.
  if (window->DataGrid()->RowCount() > 2) return window;
  state.SkipWithError("the window did not load the table");
  return nullptr;
}

long long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

bool RunSelfWith(const char* variable, const std::string& value) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  environment.push_back(std::string(variable) + "=" + value);
  std::vector<char*> envp;
  // Pointers are taken only once the vector is complete, since its growth would move the strings.
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = self;
  char* argv[] = {program.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return false;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  // A child ended by a signal counts as failed too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void StartToFirstPaint(const std::string& basePath) {
  TGridPaintWatch watch;
  TMainWindow main(QStringList{QString::fromStdString(basePath + ".dbf")});
  main.resize(1200, 800);
  main.show();
  // The paint ends inside the processEvents call that delivers it.
  while (!watch.Painted) QApplication::processEvents(QEventLoop::AllEvents, 5);
  std::_Exit(0);
}
