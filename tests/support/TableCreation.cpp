#include "tests/support/TableCreation.h"

namespace {

// Sets AlwaysCreateLog while it lives.
class TLogSwitch {
public:
  explicit TLogSwitch(bool on) : saved_(AlwaysCreateLog) { AlwaysCreateLog = on; }
  ~TLogSwitch() { AlwaysCreateLog = saved_; }
  TLogSwitch(const TLogSwitch&) = delete;
  TLogSwitch& operator=(const TLogSwitch&) = delete;

private:
  bool saved_;
};

}  // namespace

void CreateTableFileWithoutLog(const std::string& basePath, TDBF_Fields& list, bool binary,
                               TTableCodePage codePage) {
  const TLogSwitch off(false);
  CreateTableFile(basePath, list, binary, codePage);
}

void CreateTableFileWithLog(const std::string& basePath, TDBF_Fields& list, bool binary) {
  const TLogSwitch on(true);
  CreateTableFile(basePath, list, binary);
}
