// The new, empty data file of a table of another writer family (FoxPro 2, Visual
// FoxPro, dBase IV, dBase 7) in that family's own header layout, and its memo file
// in the family's own layout: for the whole-table writers that keep a table's format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/DBF_File.h"

// One field of the new table and what its descriptor carries beyond the field list:
// Field's name, type, length, decimals and (Visual FoxPro) flags, and the
// autoincrement's next value and step (Visual FoxPro; dBase 7 steps by 1).
struct TFamilyField {
  TDBF_Field Field;
  uint32_t NextValue = 0;
  uint8_t Step = 0;
};

// The stored width of a field of the family for a type and a declared length (the
// type's fixed width where it has one, else length). Memo fields: 4 in Visual
// FoxPro, 10 in the others.
uint8_t FamilyFieldWidth(TTableFamily family, char type, uint8_t length);

// The autoincrement values that the old table's header area (ReadHeaderArea) keeps
// in the descriptor of field listIndex of its field list (the hidden _NullFlags
// field not counted); zeros when it keeps none.
TFamilyField AutoIncrementOfArea(TTableFamily family, const std::vector<uint8_t>& area, size_t listIndex);

// Writes a new data file at path (CreateExclusive) with the header and descriptors
// of fields in the family's layout and no records, and flushes it. oldArea is the header area of the table it replaces: its version byte
// and header bytes 12-31 (reserved, flags, language driver), Visual FoxPro's
// 263-byte area behind the descriptors and dBase 7's language driver name are kept;
// the version byte follows the fields (memo fields, autoincrement, varchar), byte 29
// is languageDriver. Visual FoxPro: the hidden _NullFlags field is added behind the
// fields when one is nullable or of type V or Q. dBase 7's field properties behind
// its descriptors are not kept: they name the old fields by their numbers. Raises EInOutError when it cannot
// be written, EDbfError for a family without such a layout (DBase).
void WriteFamilyDataFile(const std::string& path, TTableFamily family,
                         const std::vector<TFamilyField>& fields, const std::vector<uint8_t>& oldArea,
                         uint8_t languageDriver);

// Creates path as an empty memo file of the family: an .fpt (FoxPro families) or a
// dBase IV .dbt for blocks of blockBytes (0: the family's default, 64 or 512), the
// plain .dbt of the other tables. Raises EInOutError when it cannot be made.
void CreateEmptyFamilyMemoFile(TTableFamily family, const std::string& path, uint32_t blockBytes);
