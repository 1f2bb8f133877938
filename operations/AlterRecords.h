// The making of a structure change's new records from the old ones (the part of
// operations/AlterTable.cpp that works record by record): which fields go over as
// their bytes, which through their values, the values that are cut or lost, and the
// memo texts copied into the new memo file. Texts are code page 1251.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "operations/AlterTable.h"

class TRecordMaker {
public:
  // The change of source's records by plan. Raises EDbfError when the plan names a
  // field the table does not have.
  TRecordMaker(TDBF_Data& source, const TAlterPlan& plan);

  // The new table's field list: the plan's (PlanFieldList), or the target's once
  // attached.
  const TDBF_Fields& NewList() const { return newList_; }
  // Writes into target (the new table, open for writing): takes its field list and
  // makes its blank record. Raises EDbfError when the list is not the plan's.
  void Attach(TDBF_Data& target);
  // A record of the new table with every field blank (RecordSize() + 1 bytes).
  const std::vector<uint8_t>& BlankRecord() const { return blank_; }
  // True when every new record is made by copying bytes into it alone: the bytes of
  // out that the copies do not reach keep what they held (the blank record).
  bool CopiesOnly() const { return !slow_; }

  // Notes the losses of the old record number record (from 1), whose bytes are old.
  // With out (a target attached), also makes the new record there: out holds the
  // blank record, or (CopiesOnly) the record an earlier call made there.
  void MakeRecord(const uint8_t* old, uint32_t record, TLossPreview& losses, uint8_t* out);

private:
  enum class TKind : uint8_t { Blank, Bytes, Widened, Memo, Value };
  // Bytes that go over as they are: a field, or neighbours that lie side by side in
  // both records.
  struct TRun {
    uint16_t From = 0;
    uint16_t To = 0;
    uint16_t Width = 0;
    bool Recoded = false;
  };

  bool IsMemoField(char type) const;
  bool Widens(const TDBF_Field& from, const TDBF_Field& to) const;
  void PlanRuns();
  void CopyRuns(const uint8_t* old, uint8_t* out, uint32_t record) const;
  std::string ShownText(const TDBF_Field& field, bool& null);
  void CopyMemo(const TDBF_Field& from, const TDBF_Field& to, uint32_t record, size_t j);
  // Recodes count bytes of record, noting those the new code page lacks with the
  // field (its index in the new list) that fieldOf(i) names for byte i.
  template <typename TFieldOf>
  void Recode(uint8_t* bytes, size_t count, uint32_t record, TFieldOf fieldOf) const;
  // The field of the new record that holds byte i of bytes from offset on: looked
  // up only for a lacking character of a run of several fields.
  struct TFieldAt {
    const TDBF_Fields* List;
    uint16_t Offset;
    size_t operator()(size_t i) const;
  };
  void RecodeVarchars(uint8_t* out, uint32_t record) const;
  void Convert(size_t j, uint32_t record, TLossPreview& losses);

  TDBF_Data& source_;
  TDBF_Data* target_ = nullptr;
  const TAlterPlan& plan_;
  TTableFamily family_;
  bool binary_;
  TDBF_Fields oldList_;
  TDBF_Fields newList_;
  std::vector<TKind> kinds_;
  std::vector<TRun> runs_;
  std::vector<uint8_t> blank_;
  bool slow_ = false;      // a field needs the codec, a memo copy or its null bits
  bool converts_ = false;  // a field goes over through its value (the preview reads it)
};
