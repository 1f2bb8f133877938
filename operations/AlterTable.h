// The structure change of a table (add, drop, rename, move, resize, retype fields):
// the preview of the values it would cut or lose, and the rewrite of the table that
// carries every value over to its new field. Texts are code page 1251.
//
// A value goes over as the window shows it (numbers "as shown", dates dd.mm.yyyy,
// memo texts whole) and is stored as a typed value is (CheckFieldValue): a text
// becomes a number or a date where it reads as one, a text longer than its new
// field is cut, and a value the new field cannot take is left blank. A field whose
// type, length and decimals stay keeps its bytes (memo texts their bytes too).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "operations/AlterPlan.h"
#include "operations/ValueCarry.h"

// The values the change of the table at basePath by plan would cut or lose, without
// writing anything. Raises EInOutError when the table cannot be opened or read.
TLossPreview PreviewAlter(const std::string& basePath, const TAlterPlan& plan);

// Rewrites the table at basePath by plan: a new data file (and a new memo file when
// the plan has a memo field) written whole and switched in with the table through
// the crash-safe switch (engine/FileSwitch.h); a plan without memo fields removes the
// old memo file in the same switch; a recoding with a CpgText writes the table's
// ".cpg" in it too. The header's format and language-driver byte and
// every record's deletion mark are kept; a table of the FoxPro, Visual FoxPro, dBase
// IV or dBase 7 family is written in its own header layout (WriteFamilyDataFile,
// engine/FamilyTableCreate.h) and its memo file in its own layout with its block
// size. A Visual FoxPro null stays null where the new field may hold one. Values that cannot go over whole are stored
// as the preview says. Appends one line to the change log (when there is one). The
// table must open for writing. Raises EInOutError (the table as it was, up to the
// switch) or EDbfError for a plan the table cannot take; gives the losses.
TLossPreview AlterTable(const std::string& basePath, const TAlterPlan& plan);

// The plan of the table at basePath that changes nothing (PlanOfFields of its list
// and format). Raises EInOutError when it cannot be opened.
TAlterPlan PlanOfTable(const std::string& basePath);
