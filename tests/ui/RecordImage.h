// One record of a table image written from the texts a window shows, for the window
// and dialog tests.
#pragma once

#include <QString>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "foundation/unitUtils.h"
#include "tests/support/TableImage.h"
#include "ui/TextCodec.h"

// The deletion byte, then each value padded to its field (N right-aligned, the rest
// left-aligned). Values are 1251 text; the file gets 866.
inline std::string RecordImage(const std::vector<TFieldSpec>& fields, bool deleted,
                               const std::vector<QString>& values) {
  std::string r(1, deleted ? '*' : ' ');
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string v = Win1251ToDos866(ToCp1251(i < values.size() ? values[i] : QString()));
    v.resize(std::min<std::size_t>(v.size(), fields[i].Length));
    const std::string pad(fields[i].Length - v.size(), ' ');
    r += fields[i].Type == 'N' ? pad + v : v + pad;
  }
  return r;
}
