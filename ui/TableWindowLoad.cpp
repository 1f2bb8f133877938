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
#include <optional>
#include <string>
#include <vector>

#include "engine/DBF_File.h"
#include "ui/StringGrid.h"
#include "foundation/Clock.h"
#include "foundation/RussianLocale.h"
#include "model/ShownFieldText.h"
#include "ui/TableDialogs.h"
#include "ui/TableWindowText.h"
#include "ui/TextCodec.h"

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

// Marks a load as running while it lasts (also when an error leaves it).
class TLoadingScope {
public:
  explicit TLoadingScope(bool& loading) : loading_(loading) { loading_ = true; }
  ~TLoadingScope() { End(); }
  void End() { loading_ = false; }
  TLoadingScope(const TLoadingScope&) = delete;
  TLoadingScope& operator=(const TLoadingScope&) = delete;

private:
  bool& loading_;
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

// The year a header's year byte stands for. This engine writes the year modulo 100
// (2024 is 24), other programs the years since 1900 (2024 is 124): a byte from 100 on
// counts from 1900, a smaller one from 2000 unless that year is still to come.
int HeaderYear(uint8_t yearByte) {
  if (yearByte >= 100) return 1900 + yearByte;
  return 2000 + yearByte <= NowParts().Year ? 2000 + yearByte : 1900 + yearByte;
}

// The formats a version byte names, in words, beside the number the page shows.
struct TTableType {
  uint8_t Version;
  const char* Words;
};
const TTableType TableTypes[] = {
    {0x02, "FoxBASE"},
    {0x03, "dBase III"},
    {0x04, "dBase IV"},
    {0x05, "dBase V"},
    {0x30, "Visual FoxPro"},
    {0x31, "Visual FoxPro"},
    {0x32, "Visual FoxPro"},
    {0x83, "dBase III с мемо-файлом"},
    {0x8B, "dBase IV с мемо-файлом"},
    {0xF5, "FoxPro с мемо-файлом"},
    {0xFB, "FoxBASE"},
};

QString TableTypeText(uint8_t version) {
  const QString number = QString::number(version & TableTypeBits);
  if ((version & BinaryFormatVersion) == BinaryFormatVersion)
    return number + QStringLiteral(" (двоичный формат программы)");
  for (const TTableType& type : TableTypes)
    if (type.Version == version) return number + QStringLiteral(" (") + QString::fromUtf8(type.Words) + u')';
  return number + QStringLiteral(" (неизвестный формат)");
}

// The data grid's rows: the header and one per record (at most up to the largest
// int), or the header and one empty row for a table without records.
int GridRowCount(const TTableSession& session) {
  if (session.NoRecords()) return 2;
  return static_cast<int>(std::min<uint64_t>(uint64_t(session.RecordCount()) + 1, INT_MAX));
}

// "T.MDX (производственный), T.NDX": the file names, the production index marked.
QString IndexNames(const std::vector<TTableIndex>& indexes) {
  QStringList names;
  for (const TTableIndex& index : indexes)
    names << QFileInfo(QFile::decodeName(QByteArray::fromStdString(index.Path))).fileName() +
                 (index.Production ? QStringLiteral(" (производственный)") : QString());
  return names.join(QStringLiteral(", "));
}

}  // namespace

QString TTableWindow::BasePath() const { return QFile::decodeName(session_.BasePath().c_str()); }

void TTableWindow::FillInfoPage() {
  const uint8_t* header = session_.Header();
  infoValues_[0]->setText(QFileInfo(BasePath()).completeBaseName());
  infoValues_[1]->setText(QString::number(session_.FieldCount()));
  infoValues_[2]->setText(
      QString::number(LoadLittleEndian(header + RecordCountAt, RecordCountWidth)));
  infoValues_[3]->setText((header[HeaderVersionAt] & MemoFileBit) ? QStringLiteral("Есть")
                                                                  : QStringLiteral("Нет"));
  infoValues_[4]->setText(
      QString::number(LoadLittleEndian(header + RecordSizeAt, RecordSizeWidth)));
  infoValues_[5]->setText(
      QString::number(LoadLittleEndian(header + HeaderSizeAt, HeaderSizeWidth)));
  // Stored as year, month and day; shown as the program's dates are.
  const uint8_t* date = header + HeaderDateAt;
  infoValues_[6]->setText(QString::fromStdString(FormatShortDate(HeaderYear(date[0]), date[1], date[2])));
  infoValues_[7]->setText(TableTypeText(header[HeaderVersionAt]));
  indexes_ = ListTableIndexes(EngineBasePath(), header);
  infoValues_[9]->setText(indexes_.empty() ? QStringLiteral("нет") : IndexNames(indexes_));
}

int TTableWindow::ColumnDecimals(int col) const {
  const std::vector<int>& decimals = session_.ColumnDecimals();
  return col >= 0 && col < static_cast<int>(decimals.size())
             ? decimals[static_cast<std::size_t>(col)]
             : -1;
}

void TTableWindow::FillFieldRows() {
  const int fieldCount = session_.FieldCount();
  fieldsGrid_->BeginFill(5, fieldCount + 1);
  dataGrid_->BeginFill(fieldCount + 2, GridRowCount(session_));
  dataGrid_->SetCell(0, 0, QStringLiteral("№"));
  dataGrid_->SetCell(1, 0, QStringLiteral("Удалена"));
  const int logicalWidth =
      dataGrid_->fontMetrics().horizontalAdvance(FromCp1251(ShownFalse)) + 2 * TextMargin;
  for (int i = 0; i < fieldCount; ++i) {
    const TDBF_Field& field = session_.Field(i);
    const int row = i + 1;
    fieldsGrid_->SetCellBytes(0, row, TDecimal(static_cast<uint64_t>(i)));
    fieldsGrid_->SetCellBytes(1, row, field.Name);
    fieldsGrid_->SetCellBytes(2, row, std::string_view(&field.FieldType, 1));
    fieldsGrid_->SetCellBytes(3, row, TDecimal(StoredWidth(field, false)));
    fieldsGrid_->SetCellBytes(4, row, TDecimal(DeclaredDecimals(field)));
    const std::string caption = field.FieldType == 'M' ? field.Name + MemoSuffix : field.Name;
    dataGrid_->SetCellBytes(i + 2, 0, caption);
    int width = PixelsPerCharacter * std::max<int>(static_cast<int>(caption.size()), StoredWidth(field, false));
    // Wide enough for the word of a logical value.
    if (field.FieldType == 'L') width = std::max(width, logicalWidth);
    dataGrid_->SetColWidth(i + 2, width);
  }
}

void TTableWindow::LoadTable(uint8_t retryKind) {
  // The grid keeps its current cell and scroll position through the fill, limited
  // to the new size; widths set during the fill are applied at its end. The fill
  // begins once the table is open, so that the grid lets go of the old rows before
  // the new ones are read.
  std::optional<TFillScope> fieldsFill, dataFill;
  // The widths a load sets are not the user's: they are not remembered.
  TLoadingScope loading(applyingView_);
  // A filtered or sorted view is made again over the new rows, where the current
  // row may show another record: the current record is kept instead.
  const uint32_t current = viewChoice_.Whole() ? 0 : session_.RecordOfRow(dataGrid_->Row());
  const bool opened = session_.Load(retryKind, [&] {
    ShowCodePage();
    FillInfoPage();
    fieldsFill.emplace(fieldsGrid_);
    dataFill.emplace(dataGrid_);
    FillFieldRows();
  });
  if (!opened) return;
  ShowTableNotice();
  int lastRow = 0;
  if (session_.View()) {
    dataGrid_->SetRowSource(session_.View());
    lastRow = session_.ShownRows();
  }
  // Rows the read did not reach (and the empty row of a table without records)
  // hold no record number.
  const int rowCount = GridRowCount(session_);
  for (int row = lastRow + 1; row < rowCount; ++row) dataGrid_->SetCellBytes(0, row, {});
  dataFill.reset();
  fieldsFill.reset();
  loading.End();
  if (!ApplySavedView()) return LoadTable(retryKind);
  ShowViewAgain();
  if (!viewChoice_.Whole()) GoToShownRecord(current);
}

void TTableWindow::ShowTableNotice() {
  QString text;
  if (!session_.DamageReason().empty())
    text = ReadOnlyTableText(session_.DamageReason());
  else if (!session_.MemoProblem().empty())
    text = FromCp1251(session_.MemoProblem());
  notice_->setText(text);
  notice_->setVisible(!text.isEmpty());
}

QString TTableWindow::CellText(int col, int row) const {
  std::string scratch;
  return FromTableText(session_.CellText(col, row, scratch), TextCodePage());
}

void TTableWindow::DrawDataCell(QPainter& painter, const QRect& rect, int col, int,
                                const QString& text, bool) {
  // The grid has filled the background and set the pen for the selection state; the
  // cell line keeps within the cell (the hook is set as drawing cell lines). Numeric
  // cells hold their normalised text already (set at load and at an edit); they are
  // drawn against the right edge.
  const bool numeric = ColumnDecimals(col) >= 0;
  const QRect area = rect.adjusted(numeric ? 0 : TextMargin, TextMargin, 0, 0);
  dataGrid_->DrawCellLine(painter, area, numeric ? Qt::AlignRight : Qt::AlignLeft, text);
}

void TTableWindow::ShowCellInfo(int col, int row) {
  ShowStatus(col, row);
  if (dialogs_) dialogs_->CellShown(this, col);
}
