// The code pages a table window shows its text in, and their titles in the menus
// and on the information page.
#pragma once

#include <QString>

#include <span>

#include "engine/TableCodePage.h"

// "866 (DOS)", "1252 (Windows)", "KOI8-R": the name and, for the numbered ones, the
// system they come from.
QString CodePageTitle(TTableCodePage codePage);

// Every code page the window shows a table in: 866 and 1251 first, then the others
// a table may name.
std::span<const TTableCodePage> ShownCodePages();
