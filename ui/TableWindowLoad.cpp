// The table window's load of the table into its grids and pages, the drawing of the
// data grid and the status line.
#include "ui/TableWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>

#include <algorithm>
#include <charconv>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "engine/MemoReadAhead.h"
#include "ui/StringGrid.h"
#include "ui/TableRows.h"
#include "ui/TableWindowText.h"
#include "ui/MainWindow.h"
#include "ui/RowView.h"

namespace {

constexpr int TextMargin = 5;
constexpr int PixelsPerCharacter = 10;
const char* const MemoSuffix = "(MEMO)";

// Ends a grid fill also when the walk is left by an error, so the grid never stays
// half filled.
class TFillScope {
public:
  explicit TFillScope(TStringGrid* grid) : grid_(grid) {}
  ~TFillScope() { grid_->EndFill(); }
  TFillScope(const TFillScope&) = delete;
  TFillScope& operator=(const TFillScope&) = delete;

private:
  TStringGrid* grid_;
};

// Decimal digits of a number, written into a caller's buffer (no allocation per row).
class TDecimal {
public:
  explicit TDecimal(uint64_t value)
      : end_(std::to_chars(digits_, digits_ + sizeof digits_, value).ptr) {}
  operator std::string_view() const { return std::string_view(digits_, end_ - digits_); }

private:
  char digits_[24];
  char* end_;
};

QString TwoDigits(unsigned value) { return QStringLiteral("%1").arg(value, 2, 10, QChar('0')); }

// "T.MDX (производственный), T.NDX": the file names, the production index marked.
QString IndexNames(const std::vector<TTableIndex>& indexes) {
  QStringList names;
  for (const TTableIndex& index : indexes)
    names << QFileInfo(QFile::decodeName(QByteArray::fromStdString(index.Path))).fileName() +
                 (index.Production ? QStringLiteral(" (производственный)") : QString());
  return names.join(QStringLiteral(", "));
}

}  // namespace

std::string TTableWindow::EngineBasePath() const {
  return QFile::encodeName(BasePath()).toStdString();
}

TMainWindow* TTableWindow::MainWindow() const { return mainWindow_; }

void TTableWindow::FillInfoPage(const uint8_t* header, unsigned fieldCount) {
  infoValues_[0]->setText(QFileInfo(BasePath()).completeBaseName());
  infoValues_[1]->setText(QString::number(fieldCount));
  infoValues_[2]->setText(
      QString::number(LoadLittleEndian(header + RecordCountAt, RecordCountWidth)));
  infoValues_[3]->setText((header[HeaderVersionAt] & MemoFileBit) ? QStringLiteral("Есть")
                                                                  : QStringLiteral("Нет"));
  infoValues_[4]->setText(
      QString::number(LoadLittleEndian(header + RecordSizeAt, RecordSizeWidth)));
  infoValues_[5]->setText(
      QString::number(LoadLittleEndian(header + HeaderSizeAt, HeaderSizeWidth)));
  // Day, month and year, stored as year, month and day.
  const uint8_t* date = header + HeaderDateAt;
  infoValues_[6]->setText(TwoDigits(date[2]) + "/" + TwoDigits(date[1]) + "/" + TwoDigits(date[0]));
  infoValues_[7]->setText(QString::number(header[HeaderVersionAt] & TableTypeBits));
  indexes_ = ListTableIndexes(EngineBasePath(), header);
  infoValues_[9]->setText(indexes_.empty() ? QStringLiteral("нет") : IndexNames(indexes_));
}

int TTableWindow::NumericDecimals(int col) const {
  if (col < 2 || fieldsGrid_->Cell(2, col - 1) != QStringLiteral("N")) return -1;
  bool ok = false;
  const int decimals = fieldsGrid_->Cell(4, col - 1).toInt(&ok);
  return ok ? decimals : 0;
}

int TTableWindow::CachedDecimals(int col) const {
  return col >= 0 && col < static_cast<int>(numericDecimals_.size()) ? numericDecimals_[col] : -1;
}

void TTableWindow::LoadTable(uint8_t retryKind) {
  // The memo file is read whole at the open; the closed table reads its memos there.
  std::unique_ptr<TDBF_Data> db = NewTableReadingMemosAhead();
  if (!db->Open(EngineBasePath(), "r", retryKind, true, true)) return;

  uint8_t header[TableHeaderBytes];
  db->GetHeader(header);
  TakeCodePage(header);
  family_ = db->Family();
  db->CodePage = TextCodePage();
  TDBF_Fields fields;
  db->GetFieldList(fields);
  const unsigned fieldCount = db->FieldCount();
  FillInfoPage(header, fieldCount);

  const uint32_t recordCount = db->RecordCount();
  noRecords_ = recordCount == 0;
  const int rowCount =
      noRecords_ ? 2 : static_cast<int>(std::min<uint64_t>(uint64_t(recordCount) + 1, INT_MAX));
  const int colCount = static_cast<int>(fieldCount) + 2;

  // The grid keeps its current cell and scroll position through the fill, limited
  // to the new size; widths set during the fill are applied at its end.
  {
    TFillScope fieldsFill(fieldsGrid_);
    fieldsGrid_->BeginFill(5, static_cast<int>(fieldCount) + 1);
    TFillScope dataFill(dataGrid_);
    dataGrid_->BeginFill(colCount, rowCount);
    rows_.reset();
    dataGrid_->SetCell(0, 0, QStringLiteral("№"));
    dataGrid_->SetCell(1, 0, QStringLiteral("Удалена"));
    for (unsigned i = 0; i < fieldCount; ++i) {
      const TDBF_Field field = GetFieldEntry(fields, static_cast<uint8_t>(i));
      const std::string name = db->FieldName(static_cast<uint8_t>(i));
      const int row = static_cast<int>(i) + 1;
      fieldsGrid_->SetCellBytes(0, row, TDecimal(i));
      fieldsGrid_->SetCellBytes(1, row, name);
      fieldsGrid_->SetCellBytes(2, row, std::string(1, field.FieldType));
      fieldsGrid_->SetCellBytes(3, row, TDecimal(field.Length));
      fieldsGrid_->SetCellBytes(4, row, TDecimal(field.Decimals));
      const std::string caption = field.FieldType == 'M' ? name + MemoSuffix : name;
      dataGrid_->SetCellBytes(static_cast<int>(i) + 2, 0, caption);
      dataGrid_->SetColWidth(
          static_cast<int>(i) + 2,
          PixelsPerCharacter * std::max<int>(static_cast<int>(caption.size()), field.Length));
    }
    numericDecimals_.assign(colCount, -1);
    for (int c = 2; c < colCount; ++c) numericDecimals_[c] = NumericDecimals(c);

    int lastRow = 0;
    if (noRecords_) {
      db->Close();
    } else {
      // The rows are views into the records read whole; the table is closed by then.
      rows_ = std::make_shared<TTableRows>(std::move(db), numericDecimals_, rowCount - 1);
      dataGrid_->SetRowSource(rows_);
      lastRow = rows_->Rows();
    }
    // Rows the read did not reach (and the empty row of a table without records)
    // hold no record number.
    for (int row = lastRow + 1; row < rowCount; ++row) dataGrid_->SetCellBytes(0, row, {});
  }
}

void TTableWindow::DrawDataCell(QPainter& painter, const QRect& rect, int col, int,
                                const QString& text, bool) {
  // The grid has filled the background and set the pen for the selection state; the
  // cell line keeps within the cell (the hook is set as drawing cell lines). Numeric
  // cells hold their normalised text already (set at load and at an edit); they are
  // drawn against the right edge.
  const bool numeric = CachedDecimals(col) >= 0;
  const QRect area = rect.adjusted(numeric ? 0 : TextMargin, TextMargin, 0, 0);
  dataGrid_->DrawCellLine(painter, area, numeric ? Qt::AlignRight : Qt::AlignLeft, text);
}

void TTableWindow::ShowCellInfo(int col, int row) {
  ShowStatus(col, row);

  TMainWindow* mainWindow = MainWindow();
  TRowView* rowView = mainWindow ? mainWindow->RowView() : nullptr;
  if (rowView && rowView->isVisible()) {
    rowView->TableWindow = this;
    rowView->FormActivate();
    if (col > 1) rowView->SetCurrentLine(col - 1);
  }
}
