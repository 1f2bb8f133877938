// The one conversion between the engine's code page 1251 bytes and Qt's Unicode
// text. Characters that 1251 cannot hold become "?".
#pragma once

#include <QString>

#include <string>
#include <string_view>

QString FromCp1251(std::string_view bytes);
std::string ToCp1251(const QString& text);
