// TDBF_Data's life: construction, opening (mode text, retry kinds, header and
// descriptors, the checks a damaged header needs), closing with the header rewrite,
// and the header facts.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/ChangeLog.h"
#include "engine/DBF_File.h"
#include "engine/PackRecovery.h"
#include "foundation/Clock.h"
#include "foundation/PathCase.h"
#include "foundation/RussianLocale.h"

namespace {

// Pause between the attempts of the waiting retry kinds, so that a wait for a
// table held by someone else does not keep a processor busy.
constexpr auto kRetryPause = std::chrono::milliseconds(2);

}  // namespace

int ParseOpenMode(const std::string& modeText, bool& writable) {
  const std::string mode = AnsiLowerCase(modeText);
  int openMode = OpenRead;
  if (mode == "rw" || mode == "wr") {
    openMode = OpenReadWrite;
  } else if (mode == "w") {
    openMode = OpenWrite;
  }
  writable = openMode != OpenRead;
  return openMode;
}

TDBF_Data::TDBF_Data() : DataFile_(TFileHandle::NewFile()), MemoFile_(TFileHandle::NewFile()) {
  Init();
}

TDBF_Data::TDBF_Data(const std::string& basePath, const std::string& mode, uint8_t retryKind,
                     bool makeBuffer, bool readFields)
    : TDBF_Data() {
  Open(basePath, mode, retryKind, makeBuffer, readFields);
}

TDBF_Data::~TDBF_Data() {
  Buffer_.clear();
  Reset();
  Log_.reset();  // closes the log file; queued text is dropped unwritten
}

void TDBF_Data::Init() {
  Buffer_.clear();
  CodePage = 1;
  RawText = false;
  Reset();
  Timeout = 0;
  RetryCount = 0;
  LogTag.clear();
  Log_.reset();
}

void TDBF_Data::Reset() {
  ClearFieldList(Fields_);
  FoxNextOffset_ = 1;
  FoxBits_ = 0;
  NullFlagsOffset_ = NullFlagsWidth_ = 0;
  AutoIncrements_.clear();
  LastName_.clear();
  LastIndex_ = 255;
  DataFile_->Close();
  MemoFile_->Close();
  ClearCache();
}

bool TDBF_Data::Open(const std::string& basePath, const std::string& mode, uint8_t retryKind,
                     bool makeBuffer, bool readFields) {
  Reset();
  // A log or a record buffer left by an earlier open of this object belongs to that
  // open: a buffer of another table's record size must never receive this one's.
  Log_.reset();
  Buffer_.clear();
  BasePath_ = basePath;
  Refusal_.clear();
  Damage_.clear();
  MemoProblem_.clear();
  Layout_ = TLayoutFacts();
  const std::string dataPath = basePath + ".dbf";
  if (!TFileHandle::Exists(dataPath)) {
    Refusal_ = FileNotFoundText();
    return false;
  }
  const int openMode = ParseOpenMode(mode, Writable_);

  // The log goes straight to the operating system, not through FileClass; it is
  // found in any letter case (DATA.LOG beside DATA.DBF).
  const std::string logPath = ResolveExistingName(basePath + ".log");
  if (Writable_ && FileExistsInAnyCase(logPath)) Log_ = std::make_unique<TLog>(logPath);

  const auto fail = [this] {
    Reset();
    Log_.reset();
    return false;
  };
  const auto refuse = [&](std::string reason) {
    Refusal_ = std::move(reason);
    return fail();
  };
  if (!AttemptOpen(dataPath, openMode, retryKind)) return fail();
  LeftAloneMarker_.clear();
  if (FinishInterruptedSwitch(basePath, &LeftAloneMarker_) && !AttemptOpen(dataPath, openMode, 0))
    return fail();
  // A write of several records that was cut short is completed next, under the same
  // lock; its error leaves the object closed.
  try {
    if (!FinishInterruptedRecordWrite(dataPath, openMode)) return fail();
  } catch (...) {
    fail();
    throw;
  }

  DataFile_->Seek64(0, SeekFromStart);
  // A file shorter than the header, or one opened write-only, gives no header to
  // trust; writing a guessed one back at close would destroy the table.
  // A read that fails is no fault of the file: only one that finds fewer bytes is.
  const int32_t headerRead = DataFile_->Read(Header_, TableHeaderBytes);
  if (headerRead < 0) return fail();
  if (headerRead != TableHeaderBytes) return refuse(FileShorterThanHeaderText(DataFile_->Size()));
  BinaryFormat_ = (Header_[HeaderVersionAt] & BinaryFormatVersion) == BinaryFormatVersion;
  Family_ = TableFamilyOf(Header_[HeaderVersionAt]);

  const std::string memoPath = MemoPath();
  // A memo file that cannot be opened does not fail the open: memo reads find it
  // closed. Its error is kept, as a memo write must then fail, not drop the text.
  MemoOpenError_ = 0;
  errno = 0;
  const bool memoThere = TFileHandle::Exists(memoPath);
  if (memoThere && !MemoFile_->Open(memoPath, openMode)) MemoOpenError_ = errno != 0 ? errno : EIO;
  if (MemoFile_->IsOpen()) ReadMemoHeader();
  // Records cannot begin inside the header, and a record holds at least its mark.
  if (HeaderSize() <= TableHeaderBytes) return refuse(HeaderSizeTooSmallText(HeaderSize()));
  if (RecordSize() == 0) return refuse(RecordSizeZeroText());
  if (std::string foreign = ForeignHeaderText(Header_); !foreign.empty()) return refuse(foreign);
  if (readFields && !ReadDescriptors()) {
    const int64_t size = DataFile_->Size();
    return size >= 0 && size < HeaderSize() ? refuse(DescriptorsCutText(HeaderSize(), size)) : fail();
  }
  // Clipper's character fields over 255 (FoxPro and dBase 7 have none).
  if (readFields && !BinaryFormat_ && (Family_ == TTableFamily::DBase || Family_ == TTableFamily::DBase4))
    ReadLongCharacterLengths(Fields_, RecordSize());
  if (std::string refusal = FieldRefusal(); !refusal.empty()) return refuse(refusal);
  if (!AssessLayout(readFields)) return fail();
  // A write through a header that does not fit the file would land where no reader
  // looks, or over records the header does not count.
  if (IsDamaged() && Writable_ && !AllowDamaged) return refuse(Damage_);
  if (readFields && !memoThere && MemoFileNeeded()) MemoProblem_ = MemoFileMissingText(memoPath);
  FitRecordCountToFile();

  DataFile_->Seek64(HeaderSize(), SeekFromStart);
  Current_ = 1;
  if (makeBuffer) {
    Buffer_.assign(static_cast<size_t>(RecordSize()) + 1, ' ');
    ReadCurrent(true);
  }
  return true;
}

bool TDBF_Data::AttemptOpen(const std::string& dataPath, int openMode, uint8_t retryKind) {
  const auto attempt = [&] { return DataFile_->Open(dataPath, openMode); };
  // A FIFO, a device or a folder never becomes a table: no wait for it.
  const auto lasting = [] { return errno == ESPIPE || errno == ENODEV || errno == EISDIR; };
  // Waits are measured on the monotonic clock: a deadline in time of day would never
  // be reached across midnight, and a clock change must not stretch or cut a wait.
  const auto waitUntil = [&](uint32_t milliseconds) {
    const auto deadline = TMonotonicClock::now() + std::chrono::milliseconds(milliseconds);
    while (!attempt()) {
      if (lasting()) return false;
      const auto now = TMonotonicClock::now();
      if (now >= deadline) return false;
      std::this_thread::sleep_for(std::min<TMonotonicClock::duration>(kRetryPause, deadline - now));
    }
    return true;
  };
  switch (retryKind) {
    case 1:
      // Until success, but bounded: a table that can never be opened in the mode
      // asked for (a read-only file opened "rw") must not hang the caller.
      return waitUntil(WaitLimit);
    case 2:
      return waitUntil(Timeout);
    case 3:
      for (uint64_t k = 0; k <= RetryCount; ++k) {
        if (attempt()) return true;
        if (lasting()) return false;
      }
      return false;
    case 4:
      for (uint32_t k = 0; k < RetryCount; ++k) {
        std::this_thread::sleep_until(TMonotonicClock::now() + std::chrono::milliseconds(Timeout));
        if (attempt()) return true;
        if (lasting()) return false;
      }
      return false;
    default:
      return attempt();
  }
}

bool TDBF_Data::ReadDescriptors() {
  if (Family_ == TTableFamily::DBase7) return ReadDbase7Descriptors();
  ClearFieldList(Fields_);
  std::memset(Descriptor_, 0, DescriptorNameBytes);
  DataFile_->Seek64(TableHeaderBytes, SeekFromStart);
  // Descriptors end at a block that begins with 0x0D, or where the next one would
  // pass the header size: files whose writers left out the 0x0D, or whose header
  // size is one byte larger than needed, put the records right there.
  for (int64_t at = TableHeaderBytes; at + DescriptorBytes <= HeaderSize(); at += DescriptorBytes) {
    const int32_t got = DataFile_->Read(Descriptor_, DescriptorBytes);
    if (got >= 1 && Descriptor_[0] == DescriptorsEnd) return true;
    // The file ends inside the descriptors: the fields cannot be known.
    if (got != DescriptorBytes) return false;
    // More than 255 descriptors (written by programs without the byte-wide limit):
    // the first 255 fields are read, the record size still spans the rest.
    const bool added = IsFoxProFamily(Family_) ? AddFoxProDescriptor(Descriptor_, size_t(at))
                                               : AddFieldFromDescriptor(Fields_, Descriptor_, BinaryFormat_);
    if (!added) return true;
  }
  return true;
}

std::string TDBF_Data::FieldRefusal() const {
  for (size_t i = 0; i < Fields_.Items.size(); ++i) {
    const TDBF_Field& f = Fields_.Items[i];
    if (std::string foreign = ForeignDescriptorText(i, f.FieldType); !foreign.empty()) return foreign;
    const uint16_t width = StoredWidth(f, BinaryFormat_);
    if (uint32_t(f.Offset) + width > RecordSize())
      return FieldPastRecordText(f.Name, f.Offset, width, RecordSize());
  }
  return std::string();
}

void TDBF_Data::FitRecordCountToFile() {
  const int64_t fileSize = DataFile_->Size();
  if (fileSize < 0) return;
  const int64_t dataBytes = std::max<int64_t>(0, fileSize - HeaderSize());
  int64_t held = dataBytes / RecordSize();
  const int64_t tail = dataBytes % RecordSize();
  bool tailIsRecord = tail > 1;
  if (tail == 1) {
    uint8_t last = 0;
    DataFile_->Seek64(fileSize - 1, SeekFromStart);
    tailIsRecord = DataFile_->Read(&last, 1) == 1 && last != EndOfData;
  }
  if (tailIsRecord) ++held;
  // Tables cut short (a copy broken off, a writer that crashed) keep a count the
  // file cannot hold: the records the file has are the table, the last one possibly
  // cut, whose missing bytes read as spaces. A count smaller than the file is kept:
  // the bytes behind it are not records (padding, leftovers of a shortened table).
  if (RecordCount() > held) SetRecordCount(static_cast<uint32_t>(held));
}

void TDBF_Data::Close() { CloseFiles(Writable_, true); }

void TDBF_Data::CloseFiles(bool stampDate, bool release) {
  bool headerWritten = true;
  int writeError = 0;
  if (Writable_ && DataFile_->IsOpen()) {
    if (stampDate) {
      StoreHeaderDate(Header_, NowParts());
    }
    // The header carries the record count of appended records: losing it loses them.
    headerWritten = DataFile_->Seek64(0, SeekFromStart) == 0 &&
                    DataFile_->Write(Header_, TableHeaderBytes) == TableHeaderBytes;
    if (!headerWritten) writeError = errno;
  }
  const std::string dataPath = DataFile_->Path;
  if (release) {
    DataFile_->Close();
    MemoFile_->Close();
    Log_.reset();
    Buffer_.clear();
  } else if (Writable_ && DataFile_->IsOpen() && Current_ >= 1) {
    // Straight to record Current, also when it stands behind the last record: an
    // append written next must not land on the header.
    DataFile_->Seek64(RecordOffset(Current_), SeekFromStart);
  }
  if (!headerWritten) throw EInOutError("write table header", dataPath, SystemErrorText(writeError));
}

bool TDBF_Data::IsOpen() const { return DataFile_->IsOpen(); }

void TDBF_Data::GetHeader(uint8_t* destination) const {
  std::memcpy(destination, Header_, TableHeaderBytes);
}

void TDBF_Data::GetFieldList(TDBF_Fields& destination) const { destination = Fields_; }

uint8_t TDBF_Data::FieldCount() const { return Fields_.Count; }

std::string TDBF_Data::FieldName(uint8_t i) const { return FieldNameAt(Fields_, i); }
