// The preview of the values a change cuts or loses, as the commands that carry
// values over (alter, import) print it: a line per value shown, then the count.
#pragma once

#include "operations/ValueCarry.h"

void PrintLosses(const TLossPreview& losses);
