// Each thread makes records with an editor of its own (TDBF_Data::MakeRecordEditorOf)
// and a filler of its own; the blocks come back in order, their losses numbered by
// the rows before them.
#include "operations/import/ImportRows.h"

#include <algorithm>
#include <exception>
#include <future>
#include <memory>

#include "engine/CodePageIconv.h"
#include "engine/ConcurrentRead.h"
#include "foundation/CodePage.h"
#include "foundation/Cp1251Text.h"
#include "operations/ParallelTasks.h"
#include "operations/import/ImportFields.h"
#include "operations/import/ImportTable.h"
#include "operations/import/TextRecoder.h"

namespace {

// A block of a table source holds about this many bytes of records; a piece of CSV
// text about PieceBytes of text.
const size_t BlockBytes = size_t(256) << 10;
const size_t PieceBytes = size_t(2) << 20;
const unsigned MostWorkers = 8;

// Makes one record of a row of the source.
class TRowFiller {
public:
  TRowFiller(const TDBF_Data& table, TTableCodePage tableCodePage, const TImportSource& source,
             TImportSurvey& survey)
      : binary_(table.IsBinaryFormat()),
        family_(table.Family()),
        sourceCodePage_(source.CodePage()),
        decimal_(source.Decimal()),
        recoder_(std::make_shared<const TTextRecoder>(
            source.CodePage(), tableCodePage,
            tableCodePage == TableCodePage866 ? &Dos866ToWin1251Table() : nullptr)) {
    table.GetFieldList(fields_);
    survey.Match = MatchFields(fields_, tableCodePage, binary_, family_, source.Columns(), source.CodePage());
    survey.SourceCodePage = source.CodePage();
    for (const std::string& column : source.Columns())
      survey.Columns.push_back(Utf8ToCp1251(CodePageToUtf8(column, source.CodePage())));
    // The names in 1251, as the losses show them; the codec goes by offsets.
    for (TDBF_Field& field : fields_.Items) {
      field.Name = Utf8ToCp1251(CodePageToUtf8(field.Name, tableCodePage));
      survey.FieldNames.push_back(field.Name);
    }
    match_ = survey.Match;
  }

  // Checks the row's values and stores them in the editor's buffer (a blank record),
  // the memo texts appended to memos.
  void Fill(const std::vector<std::string>& values, uint32_t row, TLossPreview& losses, TDBF_Data& editor,
            std::vector<std::string>& memos) {
    for (size_t i = 0; i < fields_.Items.size(); ++i) {
      const TDBF_Field& field = fields_.Items[i];
      const bool memo = IsMemoTextField(field);
      const int column = match_.ColumnOfField[i];
      if (column < 0 || values[size_t(column)].empty()) {
        // An empty value of a field that may be null is the null that gave it.
        if (column >= 0 && field.NullBit >= 0) editor.SetFieldValue(Variant(), field);
        if (memo) memos.emplace_back();
        continue;
      }
      const std::string& value = values[size_t(column)];
      if (!ProgramText(value, text_))
        losses.Note({row, field.Name, Utf8ToCp1251(CodePageToUtf8(value, sourceCodePage_)), text_, true});
      if (memo) {
        memos.push_back(text_);
        continue;
      }
      shown_ = text_;
      if (!CheckerFormOf(text_, field, binary_, family_, decimal_)) {
        losses.Note({row, field.Name, shown_, std::string(), false});
        continue;
      }
      StoreCheckedText(text_, field, binary_, family_, row, losses, &editor, &shown_);
    }
    if (match_.DeletedColumn >= 0) editor.SetDeleted(IsDeletedMarkText(values[size_t(match_.DeletedColumn)]));
  }

private:
  // The value in the program's 1251 (866 tables store it back in 866); false when
  // a character had no place in the table's code page.
  bool ProgramText(const std::string& value, std::string& text) const { return recoder_->Recode(value, text); }

  bool binary_;
  TTableFamily family_;
  TTableCodePage sourceCodePage_;
  char decimal_;
  std::shared_ptr<const TTextRecoder> recoder_;  // shared by the copies: read only
  TDBF_Fields fields_;
  TFieldMatch match_;
  std::string text_;
  std::string shown_;  // the value as the source gives it (in 1251), for the losses
};

// A new record of the table: every field blank (spaces, and the zero bytes of the
// binary formats' fields), not the window's defaults of a new record.
std::vector<uint8_t> BlankImportRecord(TDBF_Data& editor) {
  editor.BlankRecord();
  std::vector<uint8_t> record(editor.RecordBuffer().begin(), editor.RecordBuffer().end());
  TDBF_Fields list;
  editor.GetFieldList(list);
  for (const TDBF_Field& field : list.Items)
    if (!editor.IsBinaryFormat() && !IsFoxProBinaryType(editor.Family(), field.FieldType) &&
        (field.FieldType == 'D' || field.FieldType == 'L' || field.FieldType == 'N' || field.FieldType == 'F'))
      std::fill_n(record.begin() + field.Offset, field.Length, uint8_t(' '));
  return record;
}

// The record the editor holds, behind the block's others (room for them made).
void KeepRecord(const TDBF_Data& editor, TFilledBlock& block) {
  const uint8_t* record = editor.RecordBuffer().data();
  block.Records.insert(block.Records.end(), record, record + editor.RecordSize());
  ++block.Rows;
}

// The records of one piece of CSV text; ECsvOpenQuote where the piece ends inside
// a quoted field.
void FillPiece(const TDBF_Data& table, const TRowFiller& model, const TCsvBody& body, const TCsvPiece& piece,
               size_t columns, const std::vector<uint8_t>& blank, TFilledBlock& block) {
  TDBF_Data editor;
  editor.MakeRecordEditorOf(table);
  TRowFiller filler = model;
  TCsvRows rows(body.Text.substr(piece.Begin, piece.End - piece.Begin), body.Separator, columns, piece.FirstLine);
  // A record a line at most.
  block.Records.reserve((piece.Lines + 1) * table.RecordSize());
  std::vector<std::string> values;
  while (rows.Next(values)) {
    editor.LoadRecordBuffer(blank.data());
    filler.Fill(values, rows.Rows(), block.Losses, editor, block.Memos);
    KeepRecord(editor, block);
  }
}

// The blocks of a run of pieces, made on the workers: each piece's block, what it
// raised, and whether it ended inside a record.
struct TBatch {
  size_t First = 0;
  std::vector<TFilledBlock> Blocks;
  std::vector<std::exception_ptr> Failures;
  std::vector<char> CutInsideRecord;
};

void FillCsvBlocks(const TDBF_Data& table, const TRowFiller& model, const TCsvBody& body, size_t columns,
                   const std::vector<uint8_t>& blank, const std::function<void(TFilledBlock&)>& consume) {
  const unsigned workers = std::clamp(UsableCores(), 1u, MostWorkers);
  std::vector<TCsvPiece> pieces = SplitCsvText(body.Text, PieceBytes, body.FirstLine, workers);
  const size_t perBatch = size_t(workers) * 2;
  const auto fillBatch = [&](size_t first) {
    TBatch batch;
    batch.First = first;
    const size_t count = std::min(pieces.size() - first, perBatch);
    batch.Blocks.resize(count);
    batch.Failures.resize(count);
    batch.CutInsideRecord.assign(count, 0);
    RunTasks(workers, count, [&](size_t i) {
      try {
        FillPiece(table, model, body, pieces[first + i], columns, blank, batch.Blocks[i]);
      } catch (const ECsvOpenQuote&) {
        if (first + i + 1 < pieces.size()) batch.CutInsideRecord[i] = 1;
        else batch.Failures[i] = std::current_exception();
      } catch (...) {
        batch.Failures[i] = std::current_exception();
      }
    });
    return batch;
  };
  uint32_t rowsBefore = 0;
  // The next batch is made while the blocks of this one are consumed (written).
  std::future<TBatch> pending = std::async(std::launch::async, fillBatch, size_t(0));
  for (;;) {
    TBatch batch = pending.get();
    const size_t after = batch.First + batch.Blocks.size();
    if (after < pieces.size()) pending = std::async(std::launch::async, fillBatch, after);
    size_t done = 0;
    for (; done < batch.Blocks.size() && !batch.CutInsideRecord[done]; ++done) {
      if (batch.Failures[done]) std::rethrow_exception(batch.Failures[done]);
      TFilledBlock& block = batch.Blocks[done];
      for (TValueLoss& loss : block.Losses.First) loss.Record += rowsBefore;
      rowsBefore += block.Rows;
      consume(block);
    }
    if (done < batch.Blocks.size()) {
      // A quote outside the rules cut a piece inside a record: the rest of the text
      // from that piece on is read as one, and what was made behind it is dropped.
      if (pending.valid()) pending.wait();
      const size_t cut = batch.First + done;
      pieces[cut].End = body.Text.size();
      pieces.resize(cut + 1);
      pending = std::async(std::launch::async, fillBatch, cut);
      continue;
    }
    if (!pending.valid()) return;
  }
}

void FillSourceBlocks(const TDBF_Data& table, TRowFiller& filler, TImportSource& source,
                      const std::vector<uint8_t>& blank, const std::function<void(TFilledBlock&)>& consume) {
  TDBF_Data editor;
  editor.MakeRecordEditorOf(table);
  const uint32_t perBlock = uint32_t(std::max<size_t>(1, BlockBytes / std::max<size_t>(1, table.RecordSize())));
  TFilledBlock block;
  std::vector<std::string> values;
  while (source.Next(values)) {
    editor.LoadRecordBuffer(blank.data());
    filler.Fill(values, source.Row(), block.Losses, editor, block.Memos);
    KeepRecord(editor, block);
    if (block.Rows == perBlock) {
      consume(block);
      block = TFilledBlock();
    }
  }
  if (block.Rows > 0) consume(block);
}

}  // namespace

bool IsMemoTextField(const TDBF_Field& field) { return field.FieldType == 'M'; }

void FillBlocks(const TDBF_Data& table, TTableCodePage codePage, TImportSource& source, TImportSurvey& survey,
                const std::function<void(TFilledBlock&)>& consume) {
  TRowFiller filler(table, codePage, source, survey);
  TDBF_Data editor;
  editor.MakeRecordEditorOf(table);
  const std::vector<uint8_t> blank = BlankImportRecord(editor);
  TCsvBody body;
  if (CsvBodyOf(source, body))
    FillCsvBlocks(table, filler, body, source.Columns().size(), blank, consume);
  else
    FillSourceBlocks(table, filler, source, blank, consume);
}
