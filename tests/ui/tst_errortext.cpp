// The general error box speaks Russian: its text by the error's kind, the engine's
// English texts not shown.
#include <QTest>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "foundation/Errors.h"
#include "ui/ErrorText.h"
#include "ui/TextCodec.h"

// Checks that ErrorText turns a caught exception into the Russian message shown to the user. The
// table holds exceptions as std::exception_ptr, which this declaration makes usable as a column
// type, and one slot compares the texts exactly.
Q_DECLARE_METATYPE(std::exception_ptr)

class TErrorTextTest : public QObject {
  Q_OBJECT

private slots:
  void TextFollowsTheKindOfError_data() {
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("rejected date")
        << std::make_exception_ptr(EConvertError("\"15.03.1990\" is not a valid date (YYYYMMDD)"))
        << "Недопустимое значение: оно не подходит к типу поля";
    QTest::newRow("number too large")
        << std::make_exception_ptr(EInvalidOp("Invalid floating point operation"))
        << "Число слишком велико для поля";
    // Path and reason appear in the message, the English operation "write record 3" does not. A
    // reason made by SystemErrorText is recognised and translated.
    QTest::newRow("disk full")
        << std::make_exception_ptr(EInOutError("write record 3", "/data/t.dbf", SystemErrorText(ENOSPC)))
        << "Ошибка ввода-вывода: /data/t.dbf (нет места на диске)";
    QTest::newRow("read-only file system")
        << std::make_exception_ptr(EInOutError("create change log", "/data/t.log", SystemErrorText(EROFS)))
        << "Ошибка ввода-вывода: /data/t.log (файловая система доступна только для чтения)";
    // A reason that is not a known system text becomes the general "операция не выполнена", so no
    // English gets through.
    QTest::newRow("reason of the engine's own")
        << std::make_exception_ptr(EInOutError("write memo", "/data/t.dbt", "the memo file has no free block number"))
        << "Ошибка ввода-вывода: /data/t.dbt (операция не выполнена)";
    QTest::newRow("table changed since it was read")
        << std::make_exception_ptr(ETableChangedError("write back the sorted table", "/data/t.dbf"))
        << "Таблица /data/t.dbf изменена другим окном или программой после чтения; ничего не записано";
    QTest::newRow("other engine error")
        << std::make_exception_ptr(EDbfError("bad table")) << "Ошибка при работе с таблицей";
    QTest::newRow("out of memory") << std::make_exception_ptr(std::bad_alloc()) << "Недостаточно памяти";
    // The message travels in what() as code page 1251 bytes and must be decoded, not replaced by a
    // general text.
    QTest::newRow("the interface's own text")
        << std::make_exception_ptr(std::runtime_error(ToCp1251("Не удаётся открыть файл \"a\"")))
        << "Не удаётся открыть файл \"a\"";
    // A thrown int is no std::exception and has no what(), so it ends in the last fallback.
    QTest::newRow("not an exception") << std::make_exception_ptr(42) << "Неизвестная ошибка";
  }

  void TextFollowsTheKindOfError() {
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, text);
    QCOMPARE(ErrorText(error), text);
  }
};

QTEST_MAIN(TErrorTextTest)
#include "tst_errortext.moc"
