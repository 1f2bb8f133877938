// Creating tables in tests with or without a change log, whatever AlwaysCreateLog is.
#pragma once

#include <string>

#include "engine/DBF_File.h"

// CreateTableFile with AlwaysCreateLog off for the call (restored also when it throws),
// so the table gets a log only where a .log file already exists.
void CreateTableFileWithoutLog(const std::string& basePath, TDBF_Fields& list, bool binary,
                               TTableCodePage codePage = TableCodePage866);
// CreateTableFile with AlwaysCreateLog on for the call (restored also when it throws):
// the table gets a change log with its "Create New Base" line.
void CreateTableFileWithLog(const std::string& basePath, TDBF_Fields& list, bool binary);
