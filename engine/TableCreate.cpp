// Table creation: designing a field list (AddField) and writing a new, empty table
// (data file, and a memo file when a field needs one) from it.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/ChangeLog.h"
#include "engine/DBF_File.h"
#include "engine/DiskSteps.h"
#include "engine/FileSteps.h"
#include "engine/FileSwitch.h"
#include "engine/PackRecovery.h"
#include "engine/TableCreate.h"
#include "foundation/Clock.h"
#include "foundation/PathCase.h"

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

// The count of a field list is a byte.
void RefuseFieldCount(size_t count) {
  if (count > MaxFieldCount)
    throw EDbfError("A table holds at most " + std::to_string(MaxFieldCount) + " fields, not " +
                    std::to_string(count));
}

// The names a creation gives back when it fails after its files took their place
// (the log line failed): those of the table's own names (and the log) that did not
// exist before it. A file that existed before is never deleted.
class TNewFiles {
public:
  // Notes a table file (through the file class) or the log (a plain file of the
  // system) when no file of that name exists yet.
  void NoteTableFile(const std::string& path) {
    if (!TFileHandle::Exists(path)) tableFiles_.push_back(path);
  }
  void NoteLog(const std::string& path) { newLog_ = !FileExistsInAnyCase(path) ? path : ""; }
  void RemoveAll() const {
    // Cleaning up after a failure that is being raised: a file that cannot be
    // removed harms nothing more than the failure itself.
    for (const std::string& path : tableFiles_) TFileHandle::Delete(path);
    if (!newLog_.empty()) ::unlink(newLog_.c_str());
  }

private:
  std::vector<std::string> tableFiles_;
  std::string newLog_;
};

}  // namespace

void AddField(TDBF_Fields& list, const std::string& name, char type, uint16_t length,
              uint8_t decimals, bool binary) {
  // A 256th field would wrap the byte-wide count to 0 with 256 entries.
  RefuseFieldCount(list.Items.size() + 1);
  TDBF_Field field;
  field.Name = name.substr(0, FieldNameMaxLength);
  field.FieldType = type;
  if (length == 0) {
    const TDefaultSize size = DefaultSizeOf(type);
    field.Length = size.Length;
    field.Decimals = size.Decimals;
  } else if (type == 'N' || type == 'F') {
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

void CreateTableFile(const std::string& basePath, TDBF_Fields& list, bool binary, TTableCodePage codePage) {
  RefuseFieldCount(list.Items.size());
  const std::string dataPath = basePath + ".dbf";
  const std::string memoPath = basePath + ".dbt";
  const bool memo = std::any_of(list.Items.begin(), list.Items.end(),
                                [](const TDBF_Field& field) { return IsMemoType(field.FieldType); });
  // A switch left by an interrupted command is carried through first: by the open
  // of the table that is there (which locks it, so that a switch another user has
  // under way is left alone, and the claim below refuses), or, for a table that is
  // not there, by the creation itself, as nothing else would.
  if (TFileHandle::Exists(dataPath)) {
    // A file there that is no table, or a damaged one, is not the user's table to
    // replace: it may hold records that only a repair brings back.
    TDBF_Data previous;
    previous.Open(basePath, "r", 0, false, true);
    if (!previous.RefusalReason().empty()) throw ETableRefusedError(previous.RefusalReason());
    if (previous.IsDamaged()) throw ETableRefusedError(previous.DamageReason());
  } else {
    FinishInterruptedSwitch(basePath);
  }
  // The new files are written whole under temporary names and switched in together
  // (engine/FileSwitch.h): the data file and its memo file arrive both or neither,
  // and a table that is replaced stays whole until then. A switch interrupted after
  // it is ready is finished by the next open of the table.
  const std::string dataFile = LinkTarget(dataPath);
  std::vector<std::string> targets = {dataFile};
  if (memo) targets.push_back(LinkTarget(memoPath));
  TNewFiles made;
  made.NoteTableFile(dataPath);
  if (memo) made.NoteTableFile(memoPath);
  // A table replaced by one without memo fields takes its memo file away in the same
  // switch: left behind, the old texts would pass for the new table's.
  // Only a regular file beside the data file: a switch acts in that folder alone.
  const std::vector<std::string> removals =
      memo ? std::vector<std::string>() : OldMemoFileRemoval(basePath, dataFile);
  {
    TFileSwitch change(SwitchMarkerOf(dataFile), targets, removals);
    WriteDataFile(change.TemporaryName(0), dataPath, list, binary,
                  binary ? BinaryFormatVersion : TextFormatVersion, LanguageDriverOf(codePage));
    if (memo) CreateEmptyMemoFile(change.TemporaryName(1));
    change.Commit();
  }
  try {
    // The log line comes last, so that it notes only a table that is there.
    made.NoteLog(basePath + ".log");
    AppendWholeFileLogLine(basePath, " Create New Base", AlwaysCreateLog);
  } catch (...) {
    made.RemoveAll();
    throw;
  }
}

std::vector<std::string> OldMemoFileRemoval(const std::string& basePath, const std::string& dataFile,
                                            const std::string& extension) {
  const std::string memoPath = basePath + extension;
  if (!TFileHandle::Exists(memoPath)) return {};
  const std::string memoFile = ResolveExistingName(memoPath);
  if (TFileHandle::EntryKind(memoFile) != TEntryKind::File ||
      CanonicalFolder(FolderOf(memoFile)) != CanonicalFolder(FolderOf(dataFile)))
    return {};
  return {memoFile};
}

void WriteDataFile(const std::string& path, const std::string& shownPath, TDBF_Fields& list, bool binary,
                   uint8_t version, uint8_t languageDriver) {
  std::unique_ptr<TFileHandle> data = TFileHandle::NewFile();
  errno = 0;
  if (!data->CreateExclusive(path)) RaiseFileError("create table file", path);
  const uint8_t zeros[TableHeaderBytes] = {};
  WriteAllBytes(*data, shownPath, zeros, TableHeaderBytes);  // room for the header, written last

  if (binary) ComputeOffsets(list);

  uint8_t header[TableHeaderBytes] = {};
  header[HeaderVersionAt] = version;
  header[LanguageDriverAt] = languageDriver;
  StoreHeaderDate(header, NowParts());
  StoreLittleEndian(header + HeaderSizeAt, HeaderSizeWidth, WrittenHeaderSize(list.Items.size()));
  header[HeaderLastAt] = BlockLastByte;

  uint16_t recordSize = 1;  // the deletion mark
  for (const TDBF_Field& field : list.Items) {
    uint8_t descriptor[DescriptorBytes];
    MakeDescriptor(field, descriptor);
    WriteAllBytes(*data, shownPath, descriptor, DescriptorBytes);
    recordSize = static_cast<uint16_t>(recordSize + (binary ? field.BinarySize : field.Length));
  }
  const bool memo = std::any_of(list.Items.begin(), list.Items.end(),
                                [](const TDBF_Field& field) { return IsMemoType(field.FieldType); });
  header[HeaderVersionAt] = VersionWithMemoBit(version, memo);
  StoreLittleEndian(header + RecordSizeAt, RecordSizeWidth, recordSize);

  // 0x0D ends the descriptors; the 0x1A behind it is the end mark of the (empty)
  // data area that the first record overwrites.
  uint8_t terminator[DescriptorBytes] = {};
  terminator[0] = DescriptorsEnd;
  terminator[1] = EndOfData;
  WriteAllBytes(*data, shownPath, terminator, DescriptorBytes);

  errno = 0;
  if (data->Seek(0, SeekFromStart) != 0) RaiseFileError("seek", shownPath);
  WriteAllBytes(*data, shownPath, header, TableHeaderBytes);
  // The header write at a new place reports the held descriptors; Flush reports the
  // header itself, and the file is on disk before it takes the table's name.
  errno = 0;
  if (!data->Flush()) RaiseFileError("flush", shownPath);
}

void TDBF_Data::CreateTable(const std::string& basePath, bool binary) {
  if (binary) ComputeOffsets(Fields_);
  CreateTableFile(basePath, Fields_, binary, CodePage == 0 ? TableCodePage1251 : TableCodePage866);
}

void TDBF_Data::SetFieldList(const TDBF_Fields& list) {
  Fields_ = list;
  Fields_.Count = static_cast<uint8_t>(Fields_.Items.size());
  LastName_.clear();
  LastIndex_ = 255;
}
