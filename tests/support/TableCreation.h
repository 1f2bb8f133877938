// Creating tables in tests without giving them a change log.
#pragma once

#include <string>

#include "engine/DBF_File.h"

// CreateTableFile with AlwaysCreateLog off for the call (restored also when it throws),
// so the table gets a log only where a .log file already exists.
void CreateTableFileWithoutLog(const std::string& basePath, TDBF_Fields& list, bool binary);
