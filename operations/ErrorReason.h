// The Russian reason of a failed file operation, by the system's error text that
// EInOutError carries, for the messages of the window and the command-line program.
#pragma once

#include <string>

// UTF-8 text: "нет места на диске", "нет прав доступа", ...; "операция не
// выполнена" for a reason a user cannot act on.
const char* ErrorReasonText(const std::string& systemText);
