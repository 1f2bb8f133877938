// The pages of a printed table: a heading line, the column headers, the rows, a
// footer "Страница N из M".
#include "ui/PrintTable.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

constexpr int HeadingLines = 2;  // the title, the column headers
constexpr int FooterLines = 1;

}  // namespace

// The inner max keeps a line height of 0 from dividing by zero; the outer one grants one row even
// to a page too short for it, so paging still advances. A height of 1000 with lines of 20 gives 50
// - 2 - 1 = 47 rows.
int RowsPerPage(int pageHeight, int lineHeight) {
  return std::max(1, pageHeight / std::max(1, lineHeight) - HeadingLines - FooterLines);
}

// Rounds up: 95 rows at 47 a page give (95 + 46) / 47 = 3 pages. No rows still give one page, with
// title and headers.
int PageCount(int rows, int rowsPerPage) { return std::max(1, (rows + rowsPerPage - 1) / std::max(1, rowsPerPage)); }

int PaintTable(QPagedPaintDevice& device, const TPrintTable& table) {
  QPainter painter(&device);
  const QRect page = painter.viewport();
  const QFontMetrics metrics(painter.font(), &device);
  const int line = metrics.height() + metrics.height() / 4;
  const int perPage = RowsPerPage(page.height(), line);
  const int pages = PageCount(table.Rows, perPage);
  const int gridWidth = std::max(1, std::accumulate(table.Widths.begin(), table.Widths.end(), 0));
  // The grid's pixels as the page's: the device's resolution, no wider than the page.
  const double screenScale = device.logicalDpiX() / 96.0;
  // At 192 dpi the scale would be 2, but a grid 1000 wide on a page of 1500 gets 1.5.
  const double scale = std::min(screenScale, double(page.width()) / gridWidth);
  // Column c spans lefts[c] to lefts[c + 1], hence the extra entry for the last right edge.
  std::vector<int> lefts(table.Widths.size() + 1, 0);
  for (size_t c = 0; c < table.Widths.size(); ++c) lefts[c + 1] = lefts[c] + int(table.Widths[c] * scale);
  const auto rowLine = [&](int y, const std::function<QString(int)>& text) {
    for (size_t c = 0; c < table.Widths.size(); ++c) {
      const QRect cell(lefts[c], y, lefts[c + 1] - lefts[c], line);
      // The 4 taken off the eliding width match the inset of 2 on both sides.
      painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(text(int(c)), Qt::ElideRight, std::max(0, cell.width() - 4)));
      painter.drawRect(cell);
    }
  };
  for (int p = 0; p < pages; ++p) {
    // The painter already stands on the first page, so only later ones are requested.
    if (p > 0) device.newPage();
    painter.drawText(QRect(0, 0, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter, table.Title);
    QFont bold = painter.font();
    bold.setBold(true);
    // Confines the bold font to the headers; the rows and footer use the regular one.
    painter.save();
    painter.setFont(bold);
    rowLine(line, [&](int c) { return table.Headers.value(c); });
    painter.restore();
    const int first = p * perPage;
    for (int r = first; r < std::min(table.Rows, first + perPage); ++r)
      rowLine(line * (HeadingLines + r - first), [&](int c) { return table.Cell(c, r); });
    painter.drawText(QRect(0, page.height() - line, page.width(), line), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Страница %1 из %2").arg(p + 1).arg(pages));
  }
  return pages;
}
