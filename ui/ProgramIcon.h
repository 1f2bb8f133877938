// The program's own icon (the one its package installs) for its windows, in place of
// the toolkit's logo.
#pragma once

#include <QIcon>

// The icon drawn from the program's SVG at the sizes windows, menus and task bars use;
// the same icon at every call.
QIcon ProgramIcon();
