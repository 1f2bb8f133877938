// Where a dialog goes so that it does not cover a place the user must see (the cell
// the search dialog has just found).
#pragma once

#include <QPoint>
#include <QRect>

// The new top-left corner for a window whose frame is frame, so that it keeps clear of
// spot and stays within available (the screen's available area), all in global
// coordinates. The window stays where it is when it does not cover spot; else it goes
// below spot, else above, else to the right, else to the left, keeping its other
// coordinate as far as available allows. When no side has room, it goes below spot,
// moved back into available.
QPoint PlaceClearOf(const QRect& frame, const QRect& spot, const QRect& available);
