// The plan of a structure change: the new table's fields in order, each with the
// field of the old table whose values it takes (or none, a new field), and the edits
// that make it from the old list (add, drop, rename, resize, retype, move), each
// checked as the create-table dialog checks a new field. Texts are code page 1251.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/DBF_File.h"

// One field of the new table. Length is the declared width (C fields up to 65535 in
// the binary format), Decimals only for N and F.
struct TAlterField {
  std::string Name;
  char Type = 'C';
  uint16_t Length = 0;
  uint8_t Decimals = 0;
  int Source = -1;  // index in the old field list; -1: a new field, blank in every record
  // Type or size set by an edit. A field from the table that no edit resized keeps
  // its descriptor's bytes as they are (also a length 0 or a type letter that no
  // edit offers, as other programs write them), so its values go over unchanged.
  bool Resized = false;
  // Visual FoxPro's descriptor flags (nullable, binary, autoincrement): a field from
  // the table keeps its own, a retyped one only its nullable flag.
  uint8_t Flags = 0;
};

// A change of the code page the texts are kept in: every byte of the character
// fields and of the memo texts (type M) that keep their bytes goes through Bytes,
// and the new header carries LanguageDriver.
struct TTextRecoding {
  std::array<uint8_t, 256> Bytes{};
  uint8_t LanguageDriver = 0;
  std::string LogLine;  // the change log's line, in place of the structure change's
  // The bytes whose character the new code page lacks, and what is told of each one
  // met (the record from 1, the field, the old byte), when set.
  std::array<bool, 256> Missing{};
  std::function<void(uint32_t record, const std::string& field, uint8_t byte)> NoteMissing;
  // The code page file beside the table (".cpg") that the switch writes with the
  // new table, naming its code page; empty for none.
  std::string CpgText;
};

struct TAlterPlan {
  std::vector<TAlterField> Fields;
  bool Binary = false;  // the table's format, kept
  // The writer family of the table, kept: its field types, header and memo layouts.
  TTableFamily Family = TTableFamily::DBase;
  std::optional<TTextRecoding> Recoding;
};

// The plan that changes nothing: every field of list, from itself. The declared
// length of a character field longer than 255 is read back from its decimals byte.
TAlterPlan PlanOfFields(const TDBF_Fields& list, bool binary);
TAlterPlan PlanOfFields(const TDBF_Fields& list, bool binary, TTableFamily family);

// The edits. Each raises EDbfError with a message for the user (1251) and leaves the
// plan as it was when the edit cannot be made: a field name that is not there (names
// match in any letter case), a new name that FieldNameProblem refuses (dBase 7 takes
// names of up to 31 characters), a type the format does not store, or a size the
// type does not take (FieldSizeProblem). A field of binary data (FoxPro's G, P, Q, W,
// dBase 7's B, G) can be added, dropped, renamed and moved, never retyped or
// resized, nor can another field become one: its bytes are no text to convert.
void AddPlanField(TAlterPlan& plan, const std::string& name, char type, uint16_t length, uint8_t decimals);
void DropPlanField(TAlterPlan& plan, const std::string& name);
void RenamePlanField(TAlterPlan& plan, const std::string& oldName, const std::string& newName);
void ResizePlanField(TAlterPlan& plan, const std::string& name, uint16_t length, uint8_t decimals);
void RetypePlanField(TAlterPlan& plan, const std::string& name, char type, uint16_t length, uint8_t decimals);
// Moves the field to position (0 first; a position past the end is the end).
void MovePlanField(TAlterPlan& plan, const std::string& name, size_t position);

// Why a field of type, length and decimals cannot be in a table of the format, for
// the user; empty when it can. Types: C N F D L M in both formats, and B I T P d in
// the binary one. Sizes: C 1-254 (binary 1-65535), N and F 1-20 with decimals below
// the length (at most 15), D 8, L 1, M and B 10 (binary 4), I 4, T 8, d 8, P 1-255.
// Length 0 takes the type's default size, as AddField does.
std::string FieldSizeProblem(char type, uint16_t length, uint8_t decimals, bool binary);
// The same for a table of the family. FoxPro 2: C N F D L M, G P. Visual FoxPro: C N F
// D L M I Y T B V, G P Q. dBase IV: C N F D L M. dBase 7: C N F D L M I O @, B G (its
// autoincrement + only as the table has it). C, V and Q 1-254; the other types have
// their fixed size (FamilyFieldWidth, engine/FamilyTableCreate.h).
std::string FieldSizeProblem(char type, uint16_t length, uint8_t decimals, bool binary, TTableFamily family);
// True for the types of the family whose values are binary data, not text.
bool IsBinaryDataType(TTableFamily family, char type);

// The index of the plan's field of that name, any letter case; -1 when none.
int PlanFieldIndex(const TAlterPlan& plan, const std::string& name);
// The field list of the new table (AddField for each new or resized field, the
// stored type, length and decimals for the others; offsets computed). In a table of
// another family, as its open would read it: offsets that add the widths, and the
// Visual FoxPro fields' bits in _NullFlags.
TDBF_Fields PlanFieldList(const TAlterPlan& plan);
// True when the plan keeps the old list exactly (same fields, sizes and order).
bool PlanChangesNothing(const TAlterPlan& plan, const TDBF_Fields& list);
