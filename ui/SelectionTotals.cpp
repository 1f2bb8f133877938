// The totals of a selection's numbers, in the program's Russian number form.
#include "ui/SelectionTotals.h"

#include <algorithm>
#include <cmath>

#include "foundation/RussianLocale.h"

// Parses each text into a double in one pass, keeping count, sum and extremes, and formats them
// only when two or more numbers were found.
std::optional<QString> SelectionTotalsText(const QStringList& texts) {
  int count = 0;
  double sum = 0, least = 0, greatest = 0;
  for (const QString& text : texts) {
    QString number = text.trimmed();
    number.remove(u' ').replace(u',', u'.');
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value)) continue;
    // The first number replaces the initial 0, else 5 and 7 would give least 0.
    least = count == 0 ? value : std::min(least, value);
    greatest = count == 0 ? value : std::max(greatest, value);
    sum += value;
    ++count;
  }
  if (count < 2) return std::nullopt;
  const auto form = [](double value) { return QString::fromStdString(FloatToText(value)); };
  return QStringLiteral("Количество: %1  Сумма: %2  Среднее: %3  Минимум: %4  Максимум: %5")
      .arg(count)
      .arg(form(sum), form(sum / count), form(least), form(greatest));
}
