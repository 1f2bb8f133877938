// Showing a modeless window in front and active, inside its screen.
#include "ui/ShowModeless.h"

#include <QWidget>

#include "ui/ScreenFit.h"

void ShowModeless(QWidget* window) {
  window->show();
  // After the showing, where the window has its place (the row view centres itself
  // over the main window then).
  FitIntoScreenOnShow(window);
  window->raise();
  window->activateWindow();
}
