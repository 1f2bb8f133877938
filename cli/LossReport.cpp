// Each shown value: its record, its field, the old text and what becomes of it.
#include "cli/LossReport.h"

#include "cli/CliSupport.h"

void PrintLosses(const TLossPreview& losses) {
  for (const TValueLoss& loss : losses.First)
    PrintMessage("Запись " + std::to_string(loss.Record) + ", поле " + Utf8Of1251(loss.Field) + ": «" +
                 Utf8Of1251(loss.OldText) + "» → " +
                 (loss.Cut ? "«" + Utf8Of1251(loss.NewText) + "» (обрезано)" : std::string("пусто (не преобразуется)")));
  if (losses.Count > losses.First.size())
    PrintMessage("… и ещё " + std::to_string(losses.Count - losses.First.size()));
  PrintMessage("Значений, которые будут обрезаны или потеряны: " + std::to_string(losses.Count));
}
