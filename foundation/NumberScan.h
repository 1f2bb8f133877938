// The one scanner of decimal numbers written as text, shared by the lenient reader
// of number fields and the strict readers of the engine.
#pragma once

#include <string>
#include <string_view>

// Reads [blanks][+|-]digits[<sep>digits][(E|e)[+|-]digits][blanks] (at least one
// digit in all; <sep> is "," or, with acceptPoint, also "."; one separator at most)
// and rebuilds it in the C form that std::from_chars reads, without a "+" ("-12.5e3").
// False, with canonical unspecified, for any other form.
bool ScanDecimalNumber(std::string_view text, bool acceptPoint, std::string& canonical);
