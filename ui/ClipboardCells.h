// Cells of a grid as the clipboard carries them: tab-separated text and an HTML
// table, so that they paste into a spreadsheet and into mail.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

// Rows of cells as tab-separated lines ("\n" after each); a cell holding a tab, a
// line break or a quote is quoted, its quotes doubled.
QString CellsAsTabText(const QList<QStringList>& rows);
// The same rows as an HTML table, the texts escaped.
QString CellsAsHtmlTable(const QList<QStringList>& rows);
// Tab-separated text back into rows of cells: lines end with "\n" or "\r\n" (the
// last one may lack it), a cell in quotes may hold tabs, line breaks and doubled
// quotes. An empty text gives no rows.
QList<QStringList> CellsOfTabText(const QString& text);
// Both forms for the clipboard; the caller owns the result.
QMimeData* CellsAsMimeData(const QList<QStringList>& rows);
