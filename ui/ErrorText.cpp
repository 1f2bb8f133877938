// The text of the general error box.
#include "ui/ErrorText.h"

#include "foundation/Errors.h"
#include "operations/ErrorReason.h"
#include "ui/TextCodec.h"

#include <QFile>

#include <new>

namespace {

QString ReasonText(const std::string& systemText) { return QString::fromUtf8(ErrorReasonText(systemText)); }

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
  } catch (const ETableRefusedError& e) {
    // The engine's reason, in the program's code page: a damaged table, a missing
    // memo file, a file that is no table.
    return FromCp1251(e.what());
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
