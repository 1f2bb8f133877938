// The totals of the number cells of a selection, as the status line shows them:
// count, sum, average, least and greatest.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Totals of texts that are numbers as the grid shows them ("1 234,5", "-3", "1,5E3");
// texts that are no number (blank ones) are left out. None for fewer than two
// numbers. "Количество: 3  Сумма: 6,75  Среднее: 2,25  Минимум: 1,5  Максимум: 3,25".
std::optional<QString> SelectionTotalsText(const QStringList& texts);
