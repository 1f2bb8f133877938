// Telling a table's writer family from its version byte.
#include "engine/TableFamily.h"

TTableFamily TableFamilyOf(uint8_t version) {
  switch (version) {
    case 0x30:
    case 0x31:
    case 0x32: return TTableFamily::VisualFoxPro;
    case 0xF5:
    case 0xFB: return TTableFamily::FoxPro2;
    default: return TTableFamily::DBase;
  }
}

const char* MemoExtensionOf(TTableFamily family) { return IsFoxProFamily(family) ? ".fpt" : ".dbt"; }
