// The change log of a table: base path + ".log", a text file that is only appended
// to, and only when it already exists. Lines end with CR LF.
#pragma once

#include <string>

// The open log of one table object: the file (opened for appending) and the text
// queued by record changes that is not yet written.
class TLog {
public:
  // Opens path for appending (no creation). Throws EInOutError on failure.
  explicit TLog(const std::string& path);
  ~TLog();  // closes the file; pending text is dropped unwritten
  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;

  std::string PendingText;

  // Writes text to the file at once and flushes it (fsync). Throws EInOutError when
  // it cannot be written or flushed.
  void Write(const std::string& text);
  const std::string& Path() const { return path_; }

private:
  std::string path_;
  int fd_ = -1;
};

// The stamp: dd.mm.yyyy, then " hh:mm:ss" unless the time is exactly midnight.
std::string LogStamp();
// Appends one line (stamp + text + CR LF) to base path + ".log" when it exists, or
// creating it first when create is true. Throws EInOutError on failure.
void AppendWholeFileLogLine(const std::string& basePath, const std::string& text, bool create);
// Writes the change log lines of records that a writer stored by other means than a
// record write (a whole copy of the table, several records at once), once they are
// stored; nothing without a log (logPath empty) or lines. Raises EInOutError whose
// operation says that what (the records) is stored already, so that nobody takes
// the change for undone and repeats it.
void WriteStoredChangesLog(const std::string& logPath, const std::string& text, const std::string& what);
