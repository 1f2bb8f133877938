#include "tests/support/TableCreation.h"

namespace {

class TLogSwitchOff {
public:
  TLogSwitchOff() : saved_(AlwaysCreateLog) { AlwaysCreateLog = false; }
  ~TLogSwitchOff() { AlwaysCreateLog = saved_; }
  TLogSwitchOff(const TLogSwitchOff&) = delete;
  TLogSwitchOff& operator=(const TLogSwitchOff&) = delete;

private:
  bool saved_;
};

}  // namespace

void CreateTableFileWithoutLog(const std::string& basePath, TDBF_Fields& list, bool binary) {
  const TLogSwitchOff off;
  CreateTableFile(basePath, list, binary);
}
