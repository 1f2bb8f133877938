// The clipboard forms of grid cells.
#include "ui/ClipboardCells.h"

#include <QMimeData>

namespace {

// Turns rows of cells into tab-separated text and HTML, puts both into one QMimeData, and parses
// such text back into rows. Quoting here mirrors the parser's states, so a cell holding separators
// or quotes reads back as the same single cell.
QString TabCell(const QString& text) {
  if (!text.contains(u'\t') && !text.contains(u'\n') && !text.contains(u'\r') && !text.contains(u'"')) return text;
  QString quoted = text;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

}  // namespace

QString CellsAsTabText(const QList<QStringList>& rows) {
  QString text;
  for (const QStringList& row : rows) {
    for (qsizetype i = 0; i < row.size(); ++i) {
      if (i > 0) text += u'\t';
      text += TabCell(row[i]);
    }
    text += u'\n';
  }
  return text;
}

QString CellsAsHtmlTable(const QList<QStringList>& rows) {
  QString html = QStringLiteral("<table>");
  for (const QStringList& row : rows) {
    html += QStringLiteral("<tr>");
    for (const QString& cell : row) {
      QString escaped = cell.toHtmlEscaped();
      // The pair is replaced first, so that a "\r\n" gives one break without a stray "\r";
      // escaping came earlier, or it would mangle these tags.
      escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>")).replace(u'\n', QStringLiteral("<br>"));
      html += QStringLiteral("<td>") + escaped + QStringLiteral("</td>");
    }
    html += QStringLiteral("</tr>");
  }
  return html + QStringLiteral("</table>");
}

QList<QStringList> CellsOfTabText(const QString& text) {
  QList<QStringList> rows;
  QStringList row;
  QString cell;
  bool quoted = false, anything = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    anything = true;
    if (quoted) {
      // A doubled quote is one literal quote: "a""b" in quotes reads as a"b.
      if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
        cell += u'"';
        ++i;
      } else if (c == u'"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == u'"' && cell.isEmpty()) {
      // Only a quote at the start of a cell opens quoting; in 5" it stays text.
      quoted = true;
    } else if (c == u'\t') {
      row << cell;
      cell.clear();
    } else if (c == u'\n' || (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) {
      if (c == u'\r') ++i;
      row << cell;
      rows << row;
      row.clear();
      cell.clear();
      anything = false;
    } else {
      cell += c;
    }
  }
  // Keeps a last line without a line end: "a\tb" gives one row of two cells, while "a\n" adds no
  // empty second row.
  if (anything) rows << (row << cell);
  return rows;
}

QMimeData* CellsAsMimeData(const QList<QStringList>& rows) {
  auto* data = new QMimeData;
  data->setText(CellsAsTabText(rows));
  data->setHtml(CellsAsHtmlTable(rows));
  return data;
}
