// The text of the general error box.
#include "ui/ErrorText.h"

#include "foundation/Errors.h"
#include "ui/TextCodec.h"

#include <QFile>

#include <cerrno>
#include <new>

namespace {

struct TReason {
  int ErrorNumber;
  const char* Text;
};

// The reasons a user can act on; the engine keeps only the system's text of errno.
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

QString ReasonText(const std::string& systemText) {
  for (const TReason& reason : Reasons)
    if (systemText == SystemErrorText(reason.ErrorNumber)) return QString::fromUtf8(reason.Text);
  return QStringLiteral("операция не выполнена");
}

}  // namespace

QString ErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EConvertError&) {
    return QStringLiteral("Недопустимое значение: оно не подходит к типу поля");
  } catch (const EInvalidOp&) {
    return QStringLiteral("Число слишком велико для поля");
  } catch (const ETableChangedError& e) {
    return QStringLiteral("Таблица %1 изменена другим окном или программой после чтения; ничего не записано")
        .arg(QFile::decodeName(QByteArray::fromStdString(e.Path())));
  } catch (const EInOutError& e) {
    return QStringLiteral("Ошибка ввода-вывода: %1 (%2)")
        .arg(QFile::decodeName(QByteArray::fromStdString(e.Path())), ReasonText(e.SystemText()));
  } catch (const EDbfError&) {
    return QStringLiteral("Ошибка при работе с таблицей");
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Недостаточно памяти");
  } catch (const std::exception& e) {
    return FromCp1251(e.what());
  } catch (...) {
    return QStringLiteral("Неизвестная ошибка");
  }
}
