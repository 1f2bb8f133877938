// The change log: the append-only text file base path + ".log", its stamp, the
// whole-file lines, and the table object's queue of record-change lines.
#include "engine/ChangeLog.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "engine/DBF_File.h"
#include "engine/DiskSteps.h"
#include "foundation/Clock.h"
#include "foundation/Errors.h"
#include "foundation/PathCase.h"
#include "foundation/RussianLocale.h"

namespace {

const char* const LineEnd = "\r\n";

}  // namespace

TLog::TLog(const std::string& path) : path_(path) {
  // No O_CREAT: the log is written only where the user put the file.
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd_ < 0) throw EInOutError("open change log for appending", path, SystemErrorText(errno));
}

TLog::~TLog() {
  if (fd_ >= 0) ::close(fd_);
}

// Written straight through (no user-space buffer), so the file is complete whenever
// the log is closed, also when the table object is destroyed by an exception.
void TLog::Write(const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw EInOutError("write change log", path_, SystemErrorText(errno));
    }
    if (written == 0) throw EInOutError("write change log", path_, SystemErrorText(EIO));
    data += written;
    left -= static_cast<size_t>(written);
  }
  // A line is reported written only once it is on the storage.
  if (::fsync(fd_) != 0) throw EInOutError("flush change log", path_, SystemErrorText(errno));
}

// Exactly midnight to the second gives the date alone.
std::string LogStamp() { return DatePartsToText(NowParts()); }

void AppendWholeFileLogLine(const std::string& basePath, const std::string& text, bool create) {
  const std::string path = ResolveExistingName(basePath + ".log");
  if (!FileExistsInAnyCase(path)) {
    if (!create) return;
    // The rights the user's umask leaves of read and write for all, as for tables.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw EInOutError("create change log", path, SystemErrorText(errno));
    ::close(fd);
    SyncFolderOf(path);
  }
  TLog log(path);
  log.Write(LogStamp() + text + LineEnd);
}

// ---------------------------------------------------------------------------
// The table object's side of the log.
// ---------------------------------------------------------------------------

std::string TDBF_Data::RecordPrefix() const {
  std::string prefix = LogStamp();
  prefix += ' ';
  prefix += std::to_string(Current_);
  prefix += "|||";
  if (!LogTag.empty()) {
    prefix += LogTag;
    prefix += "|||";
  }
  return prefix;
}

void TDBF_Data::QueueLogLine(const std::string& text) {
  if (!Log_) return;
  Log_->PendingText += RecordPrefix() + text + LineEnd;
}

std::string TDBF_Data::TakeRecordLogText() {
  if (!Log_ || Log_->PendingText.empty()) return std::string();
  std::string text;
  text.swap(Log_->PendingText);
  text += RecordPrefix() + "Write Data" + LineEnd;
  return text;
}

std::string TDBF_Data::LogPath() const { return Log_ ? Log_->Path() : std::string(); }

void TDBF_Data::FlushLogAfterWrite(uint32_t storedRecord) {
  // One write for the queued lines and their "Write Data" line; the queue is
  // emptied first, so a failing log never repeats lines on a later write.
  const std::string text = TakeRecordLogText();
  if (text.empty()) return;
  try {
    Log_->Write(text);
  } catch (const EInOutError& error) {
    // The record is in the table already: the error says so, so that nobody repeats
    // the change (an append repeated would store the record twice).
    throw ELogAfterWriteError(storedRecord, error.Path(), error.SystemText());
  }
}

void TDBF_Data::DropPendingLog() {
  if (Log_) Log_->PendingText.clear();
}

std::string TDBF_Data::PendingLogText() const { return Log_ ? Log_->PendingText : std::string(); }

void WriteStoredChangesLog(const std::string& logPath, const std::string& text, const std::string& what) {
  if (logPath.empty() || text.empty()) return;
  try {
    TLog(logPath).Write(text);
  } catch (const EInOutError& error) {
    throw EInOutError(what + " are stored, but write change log", error.Path(), error.SystemText());
  }
}
