// The faults of a data file's header against the file, the texts that name them and
// the refusals of the open, and the open's assessment of the table it opened.
#include "engine/TableDamage.h"

#include <algorithm>
#include <cstdio>

#include "engine/DBF_File.h"
#include "engine/Dbase7Numbers.h"
#include "foundation/Utf8Text.h"

namespace {

std::string Text(const std::string& utf8) { return Utf8ToWin1251(utf8); }

std::string N(int64_t value) { return std::to_string(value); }

std::string HexByte(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
  return text;
}

}  // namespace

uint32_t WholeRecordsOf(const TLayoutFacts& facts) {
  if (facts.RecordSize == 0 || facts.FileSize <= facts.HeaderSize) return 0;
  return uint32_t(std::min<int64_t>((facts.FileSize - facts.HeaderSize) / facts.RecordSize, UINT32_MAX));
}

std::vector<TLayoutProblem> LayoutProblems(const TLayoutFacts& facts) {
  std::vector<TLayoutProblem> problems;
  const auto add = [&](TLayoutFault fault, const std::string& utf8) {
    problems.push_back({fault, Text(utf8), fault != TLayoutFault::FieldsDoNotAddUp});
  };
  if (facts.FieldsKnown && facts.TerminatorByte >= 0 && facts.TerminatorByte != 0x0D)
    add(TLayoutFault::NoDescriptorTerminator,
        "Описания полей не кончаются байтом 0x0D: за последним описанием (поле " +
            N(int64_t(facts.FieldCount)) + ") стоит байт " + HexByte(unsigned(facts.TerminatorByte)));
  if (facts.FieldsKnown && facts.FieldBytes != facts.RecordSize)
    add(TLayoutFault::FieldsDoNotAddUp,
        "Размер записи в заголовке " + N(facts.RecordSize) + ", а поля с меткой удаления занимают " +
            N(facts.FieldBytes));
  const int64_t end = int64_t(facts.HeaderSize) + int64_t(facts.RecordCount) * facts.RecordSize;
  if (end <= facts.FileSize) return problems;
  if (facts.HeaderSize > facts.FileSize) {
    add(TLayoutFault::HeaderPastFileEnd,
        "Размер заголовка " + N(facts.HeaderSize) + " больше размера файла " + N(facts.FileSize) +
            ": записи (в заголовке их " + N(facts.RecordCount) + ") не видны");
    return problems;
  }
  const uint32_t whole = WholeRecordsOf(facts);
  const int64_t tail = (facts.FileSize - facts.HeaderSize) % facts.RecordSize;
  // A single byte behind the whole records that is the end byte is no record.
  const bool cut = tail > 1 || (tail == 1 && !facts.EndsWithEndMark);
  if (cut && facts.RecordCount == whole + 1) {
    add(TLayoutFault::LastRecordCut, "Последняя запись (" + N(facts.RecordCount) +
                                         ") обрезана: в файле байтов из неё " + N(tail) +
                                         " из " + N(facts.RecordSize));
    return problems;
  }
  add(TLayoutFault::RecordsMissing,
      "В заголовке записей " + N(facts.RecordCount) + ", а файл вмещает целых записей " + N(whole) +
          (cut ? " и обрезанную" : ""));
  return problems;
}

std::string JoinProblemLines(const std::vector<TLayoutProblem>& problems, bool readOnlyOnly) {
  std::string text;
  for (const TLayoutProblem& problem : problems) {
    if (readOnlyOnly && !problem.ReadOnly) continue;
    if (!text.empty()) text += '\n';
    text += problem.Text;
  }
  return text;
}

std::string FileNotFoundText() { return Text("Файл не найден"); }

std::string FileShorterThanHeaderText(int64_t fileSize) {
  if (fileSize <= 0) return Text("Файл пуст: в нём нет заголовка таблицы");
  return Text("Не таблица dBase: файл короче заголовка таблицы (байтов в файле " + N(fileSize) +
              ", заголовок занимает 32)");
}

std::string HeaderSizeTooSmallText(uint16_t headerSize) {
  return Text("Не таблица dBase: размер заголовка " + N(headerSize) + " меньше 33");
}

std::string RecordSizeZeroText() { return Text("Не таблица dBase: размер записи в заголовке 0"); }

std::string ForeignHeaderText(const uint8_t* header) {
  const unsigned month = header[2], day = header[3];
  if (month <= 12 && day <= 31) return std::string();
  return Text("Не таблица dBase: в заголовке нет даты изменения (месяц " + N(month) + ", день " +
              N(day) + ")");
}

std::string ForeignDescriptorText(size_t field, char type) {
  const unsigned char code = static_cast<unsigned char>(type);
  if (code > 0x20 && code < 0x7F) return std::string();
  return Text("Не таблица dBase: у поля " + N(int64_t(field) + 1) + " тип " + HexByte(code));
}

std::string DescriptorsCutText(uint16_t headerSize, int64_t fileSize) {
  return Text("Файл кончается внутри описаний полей: размер заголовка " + N(headerSize) +
              ", размер файла " + N(fileSize));
}

std::string FieldPastRecordText(const std::string& name, uint16_t offset, uint16_t width,
                                uint16_t recordSize) {
  return Text("Поле ") + name +
         Text(" (смещение " + N(offset) + ", ширина " + N(width) +
              ") выходит за размер записи " + N(recordSize));
}

std::string MemoFileMissingText(const std::string& memoPath) {
  const std::string name = memoPath.substr(memoPath.rfind('/') + 1);
  return Text("Нет файла memo ") + name + Text(": тексты полей memo недоступны");
}

std::string MissingMemoCellText() { return Text("[нет текста: не найден файл memo]"); }

// The text format keeps memo texts for M fields only; the binary format for M and B;
// the FoxPro families also pictures, objects and blobs, dBase 7 also B and G.
bool TDBF_Data::MemoFileNeeded() const {
  return std::any_of(Fields_.Items.begin(), Fields_.Items.end(),
                     [this](const TDBF_Field& f) { return IsMemoFieldType(Family_, BinaryFormat_, f.FieldType); });
}

// The facts are taken before the record count is fitted to the file, as the header
// stores them: the count is the first thing a damaged header gets wrong.
bool TDBF_Data::AssessLayout(bool fieldsRead) {
  TLayoutFacts facts;
  facts.HeaderSize = HeaderSize();
  facts.RecordSize = RecordSize();
  facts.RecordCount = RecordCount();
  facts.FileSize = DataFile_->Size();
  if (facts.FileSize < 0) return false;
  // A byte of the file at offset, -1 when the read fails.
  const auto byteAt = [this](int64_t offset) {
    uint8_t byte = 0;
    if (DataFile_->Seek64(offset, SeekFromStart) != offset) return -1;
    const int32_t got = DataFile_->Read(&byte, 1);
    return got == 1 ? int(byte) : got == 0 ? -2 : -1;
  };
  if (facts.FileSize > 0) {
    const int last = byteAt(facts.FileSize - 1);
    if (last == -1) return false;
    facts.EndsWithEndMark = last == EndOfData;
  }
  // A list of 255 fields may stand for more descriptors than it holds.
  facts.FieldsKnown = fieldsRead && Fields_.Count < 255;
  facts.FieldCount = Fields_.Count;
  facts.FieldBytes = 1;
  for (const TDBF_Field& field : Fields_.Items)
    facts.FieldBytes = std::max<uint32_t>(facts.FieldBytes, uint32_t(field.Offset) + StoredWidth(field, BinaryFormat_));
  // Visual FoxPro's hidden _NullFlags field takes its bytes and a descriptor too;
  // dBase 7 descriptors are 48 bytes from byte 68.
  facts.FieldBytes = std::max<uint32_t>(facts.FieldBytes, uint32_t(NullFlagsOffset_) + NullFlagsWidth_);
  const int64_t terminatorAt =
      Family_ == TTableFamily::DBase7
          ? int64_t(Dbase7DescriptorsAt + Dbase7DescriptorBytes * Fields_.Count)
          : int64_t(DescriptorOffset(Fields_.Count + (NullFlagsWidth_ > 0 ? 1 : 0)));
  if (facts.FieldsKnown && terminatorAt < facts.HeaderSize && terminatorAt < facts.FileSize) {
    facts.TerminatorByte = byteAt(terminatorAt);
    if (facts.TerminatorByte == -1) return false;
  }
  Layout_ = facts;
  Damage_ = JoinProblemLines(LayoutProblems(facts), true);
  return true;
}
