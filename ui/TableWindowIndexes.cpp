// The table window's question before it changes a table whose index files this
// program does not update.
#include "ui/TableWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "ui/ErrorGuard.h"

bool TTableWindow::MayChangeIndexedTable(bool always) {
  if (indexes_.empty() || (indexQuestionAnswered_ && !always)) return true;
  QStringList names;
  for (const TTableIndex& index : indexes_)
    names << QFileInfo(QFile::decodeName(QByteArray::fromStdString(index.Path))).fileName();
  const bool yes = AskYesNo(
      this, QStringLiteral("Индексные файлы таблицы (%1) эта программа не обновляет: после изменения они "
                           "устареют, и их нужно перестроить в программе, которая их создала. Продолжить?")
                .arg(names.join(QStringLiteral(", "))));
  if (yes) indexQuestionAnswered_ = true;
  return yes;
}
