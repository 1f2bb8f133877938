// The records of a text export converted on several cores: the table is read a
// block at a time on the calling thread, each block's rows are made by a worker of
// its own (values, writer and text), and the texts are written in the table's order.
// For text-format tables, whose values come from the record bytes (and the memo texts
// that the calling thread reads for each block).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "operations/BufSort.h"
#include "operations/export/ExportWriter.h"

// The workers worth starting for the export of table's columns: 1 (none) for the
// binary format and tables of a few blocks.
unsigned ExportWorkers(const TDBF_Data& table);

struct TRowsWritten {
  uint64_t Rows = 0;
  uint64_t Unreadable = 0;
};

// The records of a block: those of a MiB.
uint32_t ExportBlockRecords(const TDBF_Data& table);

// Writes the wanted records of table, from its first, in blocks of blockRecords, into
// stream; memos reads each block's memo texts (TRecordValues::ReadMemoTexts) on the
// calling thread. makeValues and
// makeWriter make one reader and one writer for a worker (its writer appends to the
// given stream); each worker's writer has Begin called and its head text dropped.
// Errors of a worker (none are expected of the record bytes) are raised here.
TRowsWritten WriteRowsInParallel(TDBF_Data& table, unsigned workers, uint32_t blockRecords, TDeletedRecords deleted,
                                 bool withDeleted, TRecordValues& memos,
                                 const std::function<std::unique_ptr<TRecordValues>()>& makeValues,
                                 const std::function<std::unique_ptr<TExportWriter>(TOutputStream&)>& makeWriter,
                                 TOutputStream& stream, TProgressGauge* gauge);
