// Showing a modeless window in front and active.
#include "ui/ShowModeless.h"

#include <QWidget>

void ShowModeless(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}
