// Creating tables in tests: with or without a change log whatever AlwaysCreateLog is,
// and empty tables of the other writers' families in their own layouts.
#pragma once

#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "engine/FamilyTableCreate.h"

// CreateTableFile with AlwaysCreateLog off for the call (restored also when it throws),
// so the table gets a log only where a .log file already exists.
void CreateTableFileWithoutLog(const std::string& basePath, TDBF_Fields& list, bool binary,
                               TTableCodePage codePage = TableCodePage866);
// CreateTableFile with AlwaysCreateLog on for the call (restored also when it throws):
// the table gets a change log with its "Create New Base" line.
void CreateTableFileWithLog(const std::string& basePath, TDBF_Fields& list, bool binary);

// A field of a table of the family: its stored width for the type and length.
TFamilyField FamilyField(TTableFamily family, const char* name, char type, uint8_t length, uint8_t decimals = 0,
                         uint8_t flags = 0);
// An empty table of the family in its own layout (version byte, 866 marked) with
// an empty memo file of blockBytes blocks (0: the family's default).
void MakeFamilyTable(const std::string& base, TTableFamily family, const std::vector<TFamilyField>& fields,
                     uint8_t version, uint32_t blockBytes = 0);
