// Keeping a window inside the screen it opens on, at any scale: a window larger than
// the screen's available area (the screen without its panels) is made smaller, and one
// that reaches past an edge is moved back in.
#pragma once

class QWidget;

// Makes window, a top-level widget, and its frame fit within the available area of its
// screen: its size is cut to that area (not below the window's minimum size), then it
// is moved by as little as brings its frame inside. Nothing without a screen.
void FitIntoScreen(QWidget* window);
// For a window being shown: FitIntoScreen now, and once more a moment later, when a
// window manager has put its frame around it (the frame's title bar may reach above
// the screen until then); nothing when the window is gone by then.
void FitIntoScreenOnShow(QWidget* window);
