// The table window's "Печать…" (Ctrl+P): the view's shown columns (in the order the
// header shows them) and records through the print preview, whose print dialog also
// writes a PDF file.
#include "ui/TableWindow.h"

#include <QDate>
#include <QFileInfo>
#include <QHeaderView>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "ui/PrintTable.h"
#include "ui/StringGrid.h"
#include "ui/TableWindowText.h"

TPrintTable TTableWindow::PrintContent() const {
  TPrintTable table;
  table.Title = QFileInfo(BasePath()).completeBaseName() + QStringLiteral(" — ") +
                QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
  std::vector<int> columns = {0};
  for (const int col : dataGrid_->ShownCols()) columns.push_back(col);
  for (int col : columns) {
    table.Headers << dataGrid_->Cell(col, 0);
    table.Widths.push_back(col == 0 ? dataGrid_->verticalHeader()->width() : dataGrid_->ColWidth(col));
  }
  table.Rows = session_.ShownRows();
  table.Cell = [this, columns](int column, int row) {
    return TrimRightBlanks(CellText(columns[size_t(column)], row + 1));
  };
  return table;
}

void TTableWindow::PrintView() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QFileInfo(BasePath()).completeBaseName());
  QPrintPreviewDialog preview(&printer, this);
  preview.setObjectName(QStringLiteral("PrintPreview"));
  preview.setWindowTitle(QStringLiteral("Печать: ") + QFileInfo(BasePath()).completeBaseName());
  const TPrintTable table = PrintContent();
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&table](QPrinter* target) { PaintTable(*target, table); });
  preview.exec();
}
