// The reasons a user can act on; the engine keeps only the system's text of errno.
#include "operations/ErrorReason.h"

#include <cerrno>

#include "foundation/Errors.h"

namespace {

struct TReason {
  int ErrorNumber;
  const char* Text;
};

const TReason Reasons[] = {
    {ENOSPC, "нет места на диске"},
    {EDQUOT, "превышена дисковая квота"},
    {EACCES, "нет прав доступа"},
    {EPERM, "операция не разрешена"},
    {EROFS, "файловая система доступна только для чтения"},
    {ENOENT, "файл или папка не найдены"},
    {EIO, "ошибка устройства"},
    {EFBIG, "файл слишком велик"},
    {EWOULDBLOCK, "файл открыт другой программой"},
};

}  // namespace

const char* ErrorReasonText(const std::string& systemText) {
  for (const TReason& reason : Reasons)
    if (systemText == SystemErrorText(reason.ErrorNumber)) return reason.Text;
  return "операция не выполнена";
}
