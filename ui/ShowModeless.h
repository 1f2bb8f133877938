// Showing a modeless window (a dialog of the main window or of a table window) so that
// the user can work in it at once: shown inside its screen (ScreenFit.h), in front and
// active.
#pragma once

class QWidget;

void ShowModeless(QWidget* window);
