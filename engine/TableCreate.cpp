// Table creation: designing a field list (AddField) and writing a new, empty table
// (data file, and a memo file when a field needs one) from it.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "engine/ChangeLog.h"
#include "engine/DBF_File.h"
#include "engine/FileSteps.h"
#include "foundation/Clock.h"

bool AlwaysCreateLog = true;

namespace {

struct TDefaultSize {
  uint8_t Length;
  uint8_t Decimals;
};

// The size a field gets when it is added with length 0.
TDefaultSize DefaultSizeOf(char type) {
  switch (type) {
    case 'B': case 'C': case 'M': case 'P': return {10, 0};
    case 'D': case 'd': return {8, 0};
    case 'F': return {15, 4};
    case 'I': return {10, 0};
    case 'L': return {1, 0};
    case 'N': return {11, 1};
    case 'T': return {4, 0};
    default: return {0, 0};
  }
}

// The descriptor of one field: name and zero bytes (0-10), type (11), four spaces,
// length (16), decimals (17), thirteen spaces, 0x0A.
void MakeDescriptor(const TDBF_Field& field, uint8_t* descriptor) {
  std::memset(descriptor, 0, DescriptorBytes);
  std::memcpy(descriptor, field.Name.data(), std::min(field.Name.size(), FieldNameMaxLength));
  descriptor[DescriptorTypeAt] = static_cast<uint8_t>(field.FieldType);
  std::memset(descriptor + DescriptorTypeAt + 1, ' ', DescriptorLengthAt - DescriptorTypeAt - 1);
  descriptor[DescriptorLengthAt] = field.Length;
  descriptor[DescriptorDecimalsAt] = field.Decimals;
  std::memset(descriptor + DescriptorDecimalsAt + 1, ' ', DescriptorLastAt - DescriptorDecimalsAt - 1);
  descriptor[DescriptorLastAt] = BlockLastByte;
}

bool IsMemoType(char type) { return type == 'B' || type == 'M'; }

}  // namespace

void AddField(TDBF_Fields& list, const std::string& name, char type, uint16_t length,
              uint8_t decimals, bool binary) {
  TDBF_Field field;
  field.Name = name.substr(0, FieldNameMaxLength);
  field.FieldType = type;
  if (length == 0) {
    const TDefaultSize size = DefaultSizeOf(type);
    field.Length = size.Length;
    field.Decimals = size.Decimals;
  } else if (type == 'N') {
    field.Length = static_cast<uint8_t>(length);
    field.Decimals = decimals;
  } else {
    // Character fields longer than 255 keep the high byte of the length in the
    // decimals byte; the table's own width is the low byte.
    field.Length = static_cast<uint8_t>(length & 0xFF);
    field.Decimals = static_cast<uint8_t>(length >> 8);
  }
  list.Items.push_back(field);
  list.Count = static_cast<uint8_t>(list.Items.size());
  if (binary) {
    ComputeLastEntry(list);
  } else if (list.Items.size() == 1) {
    list.Items.back().Offset = 1;
  } else {
    const TDBF_Field& previous = list.Items[list.Items.size() - 2];
    list.Items.back().Offset = static_cast<uint16_t>(previous.Offset + previous.Length);
  }
}

void CreateTableFile(const std::string& basePath, TDBF_Fields& list, bool binary) {
  const std::string dataPath = basePath + ".dbf";
  std::unique_ptr<TFileHandle> data = TFileHandle::NewFile();
  errno = 0;
  if (!data->CreateNew(dataPath)) RaiseFileError("create table file", dataPath);
  const uint8_t zeros[TableHeaderBytes] = {};
  WriteAllBytes(*data, dataPath, zeros, TableHeaderBytes);  // room for the header, written last

  if (binary) ComputeOffsets(list);

  uint8_t header[TableHeaderBytes] = {};
  header[HeaderVersionAt] = binary ? BinaryFormatVersion : TextFormatVersion;
  StoreHeaderDate(header, NowParts());
  StoreLittleEndian(header + HeaderSizeAt, HeaderSizeWidth, WrittenHeaderSize(list.Items.size()));
  header[HeaderLastAt] = BlockLastByte;

  AppendWholeFileLogLine(basePath, " Create New Base", AlwaysCreateLog);

  uint16_t recordSize = 1;  // the deletion mark
  bool memoMade = false;
  for (const TDBF_Field& field : list.Items) {
    uint8_t descriptor[DescriptorBytes];
    MakeDescriptor(field, descriptor);
    WriteAllBytes(*data, dataPath, descriptor, DescriptorBytes);
    recordSize = static_cast<uint16_t>(recordSize + (binary ? field.BinarySize : field.Length));
    if (IsMemoType(field.FieldType) && !memoMade) {
      header[HeaderVersionAt] |= MemoFileBit;
      CreateEmptyMemoFile(basePath + ".dbt");
      memoMade = true;
    }
  }
  StoreLittleEndian(header + RecordSizeAt, RecordSizeWidth, recordSize);

  // 0x0D ends the descriptors; the 0x1A behind it is the end mark of the (empty)
  // data area that the first record overwrites.
  uint8_t terminator[DescriptorBytes] = {};
  terminator[0] = DescriptorsEnd;
  terminator[1] = EndOfData;
  WriteAllBytes(*data, dataPath, terminator, DescriptorBytes);

  errno = 0;
  if (data->Seek(0, SeekFromStart) != 0) RaiseFileError("seek", dataPath);
  WriteAllBytes(*data, dataPath, header, TableHeaderBytes);
}

void TDBF_Data::CreateTable(const std::string& basePath, bool binary) {
  if (binary) ComputeOffsets(Fields_);
  CreateTableFile(basePath, Fields_, binary);
}

void TDBF_Data::SetFieldList(const TDBF_Fields& list) {
  Fields_ = list;
  Fields_.Count = static_cast<uint8_t>(Fields_.Items.size());
  LastName_.clear();
  LastIndex_ = 255;
}
