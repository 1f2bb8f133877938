// Telling a table's writer family from its version byte.
#include "engine/TableFamily.h"

// Version bytes not listed, such as 0x03 and 0x83, fall to DBase; no value is refused.
TTableFamily TableFamilyOf(uint8_t version) {
  switch (version) {
    case 0x30:
    case 0x31:
    case 0x32: return TTableFamily::VisualFoxPro;
    case 0xF5:
    case 0xFB: return TTableFamily::FoxPro2;
    case 0x7B:
    case 0x8B:
    case 0xCB: return TTableFamily::DBase4;
    case 0x04:
    case 0x8C: return TTableFamily::DBase7;
    default: return TTableFamily::DBase;
  }
}

// Tries the change and keeps it only if the family stays: 0x03 with a memo becomes 0x83, but 0x8B
// without one stays, since 0x0B would read as DBase.
uint8_t VersionWithMemoBit(uint8_t version, bool memo) {
  const uint8_t changed = memo ? uint8_t(version | 0x80) : uint8_t(version & 0x7F);
  return TableFamilyOf(changed) == TableFamilyOf(version) ? changed : version;
}

const char* MemoExtensionOf(TTableFamily family) { return IsFoxProFamily(family) ? ".fpt" : ".dbt"; }
