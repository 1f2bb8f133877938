// The check of a field name that a user gives a new table: a table is made only with
// names that every program reads. Messages are code page 1251.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Why name cannot be the name of a new field beside otherNames (the table's other
// fields), as a message for the user; empty when it can. Refused: an empty name, one
// longer than maxLength characters (which the descriptor would cut: 10, 31 in dBase
// 7's descriptors), a character that is not a Latin letter, digit or "_" (Cyrillic
// names are read by no other program), and a name that one of otherNames has
// already, in any letter case.
std::string FieldNameProblem(const std::string& name, const std::vector<std::string>& otherNames,
                             size_t maxLength = 10);
