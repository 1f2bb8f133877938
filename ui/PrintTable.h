// Printing a table window's view: the shown columns and records on pages, the
// table's name and the date at the top of each page, the page number at its foot.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPagedPaintDevice;

struct TPrintTable {
  QString Title;  // the table's name and the date
  QStringList Headers;
  std::vector<int> Widths;  // of each column, in the grid's pixels
  int Rows = 0;
  // The text of cell (column index, row from 0).
  std::function<QString(int column, int row)> Cell;
};

// How many rows each page holds for a page of pageHeight and lines of lineHeight
// (at least 1), and the pages rows take (at least 1).
int RowsPerPage(int pageHeight, int lineHeight);
int PageCount(int rows, int rowsPerPage);

// Paints table onto device page after page; the columns are scaled to the page's
// width when wider. Returns the pages painted.
int PaintTable(QPagedPaintDevice& device, const TPrintTable& table);
