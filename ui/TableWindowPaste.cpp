// The table window's paste (Ctrl+V): tab-separated text into the cells from the
// selection's first one on, every value checked as a typed one first, then one
// question, then all records written at once through the checked write, as one
// undo step; one value the field does not take and nothing is written.
#include "ui/TableWindow.h"

#include <QApplication>
#include <QClipboard>

#include <algorithm>
#include <cstddef>
#include <map>

#include "engine/ValueCheck.h"
#include "model/CellValue.h"
#include "ui/ClipboardCells.h"
#include "ui/ErrorGuard.h"
#include "ui/StringGrid.h"
#include "ui/TextCodec.h"

void TTableWindow::PasteCells() {
  const QString said = PasteText(QApplication::clipboard()->text());
  if (!said.isEmpty()) ShowMessage(this, said);
}

QString TTableWindow::PasteText(const QString& text) {
  const QList<QStringList> rows = CellsOfTabText(text);
  if (rows.isEmpty() || session_.ShownRows() == 0 || !session_.Rows()) return {};
  // From the selection's first cell on through the columns as the header shows them,
  // the hidden ones left out.
  const TGridRect at = dataGrid_->Selection();
  qsizetype width = 0;
  for (const QStringList& row : rows) width = std::max(width, row.size());
  const std::vector<int> shownCols = dataGrid_->ShownCols();
  const auto from = std::find(shownCols.begin(), shownCols.end(), dataGrid_->SelectedCols().front());
  const std::vector<int> cols(from, from + std::min<std::ptrdiff_t>(width, shownCols.end() - from));
  if (std::find(cols.begin(), cols.end(), 1) != cols.end())
    return QStringLiteral("Вставка идёт только в поля записей, не в пометку удаления");
  if (at.Top + rows.size() - 1 > session_.ShownRows() || qsizetype(cols.size()) < width)
    return QStringLiteral("Вставляемые ячейки (%1 x %2) не помещаются в таблицу от выбранной ячейки; ничего не вставлено")
        .arg(rows.size())
        .arg(width);
  // Every value is checked before anything is written.
  std::map<uint32_t, std::vector<std::pair<int, Variant>>> values;  // record -> fields and values
  int count = 0;
  for (qsizetype r = 0; r < rows.size(); ++r) {
    const uint32_t record = session_.RecordOfRow(at.Top + int(r));
    for (qsizetype c = 0; c < rows[r].size(); ++c) {
      const int field = session_.FieldOfColumn(cols[size_t(c)]);
      const TCheckedValue check = CheckFieldValue(session_.Field(field), session_.Rows()->IsBinaryFormat(),
                                                  ToTableText(rows[r][c], TextCodePage()));
      if (check.Problem != TValueProblem::None)
        return QStringLiteral("Запись %1, поле %2: ").arg(record).arg(FromTableText(session_.Field(field).Name, TextCodePage())) +
               FromCp1251(check.Message) + QStringLiteral("\nНичего не вставлено.");
      values[record].push_back({field, check.Value});
      ++count;
    }
  }
  if (!AskYesNo(this, QStringLiteral("Вставить значений: %1 в записях: %2?").arg(count).arg(values.size()),
                TDefaultAnswer::No))
    return {};
  TUndoStep step;
  step.Caption = QStringLiteral("вставка значений: %1").arg(count);
  std::vector<TRecordChange> changes;
  std::vector<std::vector<std::string>> shown(values.size());
  size_t i = 0;
  for (const auto& [record, fields] : values) {
    const uint8_t* loaded = session_.Rows()->RecordBytes(int(record));
    std::vector<uint8_t> before(loaded, loaded + session_.Rows()->RecordSize());
    TUndoEdit edit{record, {}, before, {}};
    for (const auto& field : fields) edit.Fields.push_back(field.first);
    step.Edits.push_back(std::move(edit));
    shown[i].resize(fields.size());
    changes.push_back({record, std::move(before), [this, &fields, &shown, i](TDBF_Data& db) {
                         for (size_t j = 0; j < fields.size(); ++j) {
                           db.SetFieldByIndex(static_cast<uint8_t>(fields[j].first), fields[j].second);
                           Variant stored;
                           db.GetFieldByIndex(static_cast<uint8_t>(fields[j].first), stored);
                           std::string scratch;
                           shown[i][j] = CellTextOf(stored, ColumnDecimals(fields[j].first + 2), scratch);
                         }
                       }});
    ++i;
  }
  if (!WriteRecords(changes)) return {};
  for (TUndoEdit& edit : step.Edits) {
    const uint8_t* written = session_.Rows()->RecordBytes(int(edit.Record));
    edit.After.assign(written, written + session_.Rows()->RecordSize());
  }
  ShowEditedCells(step.Edits, shown);
  RememberStep(std::move(step));
  ShowStatus(dataGrid_->Col(), dataGrid_->Row());
  return {};
}
