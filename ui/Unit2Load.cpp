// Unit2: loading the table into the window's grids and pages, the drawing of the
// data grid and the status line.
#include "ui/Unit2.h"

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
#include "ui/Unit1.h"
#include "ui/Unit9.h"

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

QString TwoDigits(unsigned value) { return QString("%1").arg(value, 2, 10, QChar('0')); }

}  // namespace

std::string TForm2::EngineBasePath() const { return QFile::encodeName(BasePath()).toStdString(); }

TForm1* TForm2::MainForm() const { return mainForm_; }

void TForm2::FillInfoPage(const uint8_t* header, unsigned fieldCount) {
  L_[0]->setText(QFileInfo(BasePath()).completeBaseName());
  L_[1]->setText(QString::number(fieldCount));
  L_[2]->setText(QString::number(LoadLittleEndian(header + RecordCountAt, RecordCountWidth)));
  L_[3]->setText(QString::fromUtf8((header[HeaderVersionAt] & MemoFileBit) ? "Есть" : "Нет"));
  L_[4]->setText(QString::number(LoadLittleEndian(header + RecordSizeAt, RecordSizeWidth)));
  L_[5]->setText(QString::number(LoadLittleEndian(header + HeaderSizeAt, HeaderSizeWidth)));
  // Day, month and year, stored as year, month and day.
  const uint8_t* date = header + HeaderDateAt;
  L_[6]->setText(TwoDigits(date[2]) + "/" + TwoDigits(date[1]) + "/" + TwoDigits(date[0]));
  L_[7]->setText(QString::number(header[HeaderVersionAt] & TableTypeBits));
}

int TForm2::NumericDecimals(int col) const {
  if (col < 2 || SG2->Cell(2, col - 1) != QLatin1String("N")) return -1;
  bool ok = false;
  const int decimals = SG2->Cell(4, col - 1).toInt(&ok);
  return ok ? decimals : 0;
}

int TForm2::CachedDecimals(int col) const {
  return col >= 0 && col < static_cast<int>(numericDecimals_.size()) ? numericDecimals_[col] : -1;
}

void TForm2::LoadTable(uint8_t retryKind) {
  // The memo file is read whole at the open; the closed table reads its memos there.
  std::unique_ptr<TDBF_Data> db = NewTableReadingMemosAhead();
  if (!db->Open(EngineBasePath(), "r", retryKind, true, true)) return;

  uint8_t header[TableHeaderBytes];
  db->GetHeader(header);
  TakeCodePage(header);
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
    TFillScope fieldsFill(SG2);
    SG2->BeginFill(5, static_cast<int>(fieldCount) + 1);
    TFillScope dataFill(SG);
    SG->BeginFill(colCount, rowCount);
    rows_.reset();
    SG->SetCell(0, 0, QString::fromUtf8("№"));
    SG->SetCell(1, 0, QString::fromUtf8("Удалена"));
    for (unsigned i = 0; i < fieldCount; ++i) {
      const TDBF_Field field = GetFieldEntry(fields, static_cast<uint8_t>(i));
      const std::string name = db->FieldName(static_cast<uint8_t>(i));
      const int row = static_cast<int>(i) + 1;
      SG2->SetCellBytes(0, row, TDecimal(i));
      SG2->SetCellBytes(1, row, name);
      SG2->SetCellBytes(2, row, std::string(1, field.FieldType));
      SG2->SetCellBytes(3, row, TDecimal(field.Length));
      SG2->SetCellBytes(4, row, TDecimal(field.Decimals));
      const std::string caption = field.FieldType == 'M' ? name + MemoSuffix : name;
      SG->SetCellBytes(static_cast<int>(i) + 2, 0, caption);
      SG->SetColWidth(static_cast<int>(i) + 2,
                      PixelsPerCharacter *
                          std::max<int>(static_cast<int>(caption.size()), field.Length));
    }
    numericDecimals_.assign(colCount, -1);
    for (int c = 2; c < colCount; ++c) numericDecimals_[c] = NumericDecimals(c);

    int lastRow = 0;
    if (noRecords_) {
      db->Close();
    } else {
      // The rows are views into the records read whole; the table is closed by then.
      rows_ = std::make_shared<TTableRows>(std::move(db), numericDecimals_, rowCount - 1);
      SG->SetRowSource(rows_);
      lastRow = rows_->Rows();
    }
    // Rows the read did not reach (and the empty row of a table without records)
    // hold no record number.
    for (int row = lastRow + 1; row < rowCount; ++row) SG->SetCellBytes(0, row, {});
  }
}

void TForm2::SGDrawCell(QPainter& painter, const QRect& rect, int col, int, const QString& text,
                        bool) {
  // The grid has filled the background and set the pen for the selection state; the
  // cell line keeps within the cell (the hook is set as drawing cell lines). Numeric
  // cells hold their normalised text already (set at load and at an edit); they are
  // drawn against the right edge.
  const bool numeric = CachedDecimals(col) >= 0;
  const QRect area = rect.adjusted(numeric ? 0 : TextMargin, TextMargin, 0, 0);
  SG->DrawCellLine(painter, area, numeric ? Qt::AlignRight : Qt::AlignLeft, text);
}

void TForm2::ShowCellInfo(int col, int row) {
  ShowStatus(col, row);

  TForm1* mainForm = MainForm();
  TForm9* rowView = mainForm ? mainForm->RowView() : nullptr;
  if (rowView && rowView->isVisible()) {
    rowView->TableWindow = this;
    rowView->FormActivate();
    if (col > 1) rowView->SetCurrentLine(col - 1);
  }
}
