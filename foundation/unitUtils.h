// File access layer and the text, number and code page helpers of the table engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// ---------------------------------------------------------------------------
// File access layer
//
// Every byte of a table's data and memo files goes through a TFileHandle made by
// TFileHandle::NewFile(). The concrete class is chosen at one place, the class
// reference FileClass: C++ has no virtual class methods, so a class reference is an
// object (TFileClass) whose virtual operations make file objects and answer the
// operations that work on a file by its name.
// ---------------------------------------------------------------------------

// Open modes of TFileHandle::Open. Every mode is exclusive: while one file object
// holds a file open, every other open of it fails, in this process and in others.
enum TOpenMode : int { OpenRead = 0, OpenWrite = 1, OpenReadWrite = 2 };

// Seek origins.
enum TSeekOrigin : int { SeekFromStart = 0, SeekFromCurrent = 1, SeekFromEnd = 2 };

class TFileHandle;

// What an exact name is in its folder (a symbolic link is not followed): nothing, a
// regular file, or something else (a link, a folder, a FIFO, a device).
enum class TEntryKind { None, File, Other };

// A class reference: makes closed file objects of one class and carries out the
// class-level operations (by file name) of that class.
class TFileClass {
public:
  virtual ~TFileClass() = default;
  virtual std::unique_ptr<TFileHandle> NewFile() const = 0;
  virtual bool Exists(const std::string& fileName) const = 0;
  // Renames (moves) a file; replaces an existing target. True on success.
  virtual bool Rename(const std::string& oldName, const std::string& newName) const = 0;
  virtual bool Delete(const std::string& fileName) const = 0;
  // Size in bytes; -1 when no file of that name exists.
  virtual int64_t SizeByName(const std::string& fileName) const = 0;
  // The switch of table files works on exact names only: no letter-case lookup, and
  // no symbolic link followed (a rename or removal acts on the link itself).
  virtual TEntryKind EntryKind(const std::string& fileName) const = 0;
  virtual bool RenameExactly(const std::string& oldName, const std::string& newName) const = 0;
  virtual bool DeleteExactly(const std::string& fileName) const = 0;
};

// The class in use; initially the POSIX class TFile. Tests change it only through
// TFileClassGuard (tests/support), which restores the previous value.
extern const TFileClass* FileClass;

// The abstract file object. The creator owns it; destroying it closes the file
// (every concrete class calls its own Close from its destructor).
class TFileHandle {
public:
  std::string Name;  // file-name part of Path; set by Open/CreateNew also on failure
  std::string Path;  // the name as given to Open/CreateNew; emptied by Close

  TFileHandle() = default;
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  virtual ~TFileHandle() = default;

  // Closes an open file first, then opens the existing file in the mode (never
  // creates one). Sets Path and Name also when the open fails, and a failed open
  // leaves the object closed (the previous file stays closed). Result: IsOpen().
  // The position of a newly opened file is 0.
  virtual bool Open(const std::string& fileName, int mode) = 0;
  virtual bool IsOpen() const = 0;
  // As Open, but creates the file or empties an existing one; read and write.
  virtual bool CreateNew(const std::string& fileName) = 0;
  // Creates a new file of exactly this name, read and write: fails (EEXIST), making
  // and changing nothing, when anything has the name already, a symbolic link
  // included (it is never followed). Temporary files are made so.
  virtual bool CreateExclusive(const std::string& fileName) = 0;
  // Reads up to count bytes at the position: the number read (fewer at the end of
  // the file, 0 behind it), -1 on error or when closed. The position advances by
  // the number read; after -1 it is unchanged.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  // Writes count bytes at the position, extending the file as needed (a gap behind
  // the end reads as zero bytes): the number written, fewer when the storage failed
  // part-way (disk full), -1 when nothing was written (error, closed, read-only
  // mode). The position advances by the number written; after -1 it is unchanged.
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  // Moves the position (origin: TSeekOrigin). The new position, -1 on error (a
  // negative target, a closed file); after -1 the position is unchanged. A position
  // that does not fit in 32 bits is an error of Seek, not of Seek64.
  virtual int32_t Seek(int32_t offset, int origin) = 0;
  virtual int64_t Seek64(int64_t offset, int origin) = 0;
  // Hands written data to the storage (fsync for TFile). False on failure or when
  // closed; the file stays open and the position unchanged either way.
  virtual bool Flush() = 0;
  // Closes the file if open; empties Path and Name. Harmless on a closed object.
  virtual void Close() = 0;
  // Size of the open file in bytes (-1 when closed); the position is unchanged.
  virtual int64_t Size() = 0;
  // True when ReadAt may be called now, from several threads at once for different
  // bytes: the class reads at a position without a shared position or buffer, and
  // no written bytes are held back. The default: no such reads.
  virtual bool ReadsConcurrently() const { return false; }
  // Reads up to count bytes at the position given; the position of Read and Write
  // stays as it is. The number read (fewer at the end of the file, 0 behind it), -1
  // on error, when closed or when ReadsConcurrently() is false (errno tells why).
  virtual int32_t ReadAt(void* buffer, int32_t count, int64_t position);

  // A new, closed object of the class in FileClass.
  static std::unique_ptr<TFileHandle> NewFile();
  // Class-level operations, forwarded to FileClass.
  static bool Exists(const std::string& fileName);
  static bool Rename(const std::string& oldName, const std::string& newName);
  static bool Delete(const std::string& fileName);
  static int64_t SizeByName(const std::string& fileName);
  static TEntryKind EntryKind(const std::string& fileName);
  static bool RenameExactly(const std::string& oldName, const std::string& newName);
  static bool DeleteExactly(const std::string& fileName);

protected:
  // Seek through Seek64, for file classes whose position is 64-bit: a target that
  // does not fit in 32 bits fails with the position as it was.
  int32_t SeekThrough64(int32_t offset, int origin);
};

// The POSIX file object. Opening takes flock(LOCK_EX | LOCK_NB) and an open file
// description record lock over the whole file (F_OFD_SETLK: a write lock, a read
// lock for a read-only open) and holds both until Close: they belong to the open
// file, so a second open fails within this process too, and programs that lock with
// flock, fcntl or lockf are kept out. Created files get mode 0666 less the umask.
// Reads are served from a 64 KiB buffer that writes and seeks keep consistent, so a
// walk of records costs few system calls. Writes that continue the previous write
// are held in a 64 KiB buffer until a read, a write elsewhere, Size, Flush or Close;
// the first write of a run goes to the file. When held bytes cannot be written, the
// call that tried reports it, and every later Read, Write, Size and Flush fails with
// that error (errno) until Close: the loss is never passed over.
// A name that does not exist is looked up without regard to letter case in its
// folder (DOS tables are DATA.DBF, DATA.DBT), the exact name winning.
// Only regular files open: a FIFO, socket or device fails at once (ESPIPE, ENODEV),
// a folder with EISDIR, without waiting for a writer. Once the locks are held, the
// open checks that the name still leads to the locked file (device and inode), and
// opens again when another program renamed a new file over the name in between:
// a lock on a file that lost its name would guard nothing.
class TFile final : public TFileHandle {
public:
  int32_t Handle = 0;  // the descriptor while open, else 0

  TFile();
  ~TFile() override;

  bool Open(const std::string& fileName, int mode) override;
  bool IsOpen() const override;
  bool CreateNew(const std::string& fileName) override;
  bool CreateExclusive(const std::string& fileName) override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int32_t Seek(int32_t offset, int origin) override;
  int64_t Seek64(int64_t offset, int origin) override;
  bool Flush() override;
  void Close() override;
  int64_t Size() override;
  bool ReadsConcurrently() const override;
  int32_t ReadAt(void* buffer, int32_t count, int64_t position) override;

  // TFile's own class-level operations (the same letter-case lookup).
  static bool ExistsByName(const std::string& fileName);
  static bool RenameByName(const std::string& oldName, const std::string& newName);
  static bool DeleteByName(const std::string& fileName);
  static int64_t SizeOfName(const std::string& fileName);
  static TEntryKind EntryKindOfName(const std::string& fileName);

private:
  struct TReadBuffer;
  struct TWriteBuffer;
  // flags: open flags; exact: the name as given (no letter-case lookup).
  bool OpenDescriptor(const std::string& fileName, int flags, bool exact = false);
  bool WriteHeldBytes();
  int64_t WriteAt(const char* source, int64_t count, int64_t position);
  int64_t position_ = 0;
  std::unique_ptr<TReadBuffer> readBuffer_;
  std::unique_ptr<TWriteBuffer> writeBuffer_;
};

// The class reference of TFile.
const TFileClass& PosixFileClass();

// ---------------------------------------------------------------------------
// Text, number and code page helpers. Pure functions, no state.
// ---------------------------------------------------------------------------

// Fixed-point text of x: the integer part truncated toward zero, padded with blanks
// on the left to at least width characters ("-0" keeps the sign of -0.5); then, for
// decimals > 0, "." and the fraction rounded half to even at decimals + 1 places with
// that last place dropped, carrying into the integer part when it rounds to a whole.
// Throws EInvalidOp when the integer part does not fit in a signed 64-bit integer
// (or x is not finite). Decimals above 17: the fraction digits beyond the 17th are
// "0" (10^(decimals+1) no longer fits in 64 bits), so N fields with up to 30 decimals
// keep their width and the first 17 fraction digits.
std::string FloatToFixed(uint8_t width, uint8_t decimals, long double x);

// Adds one to the number written in text at the digit at position (from 1),
// carrying to the left: a blank becomes "1", "-" becomes "1" with "-" moved left,
// "." is passed over, "9" becomes "0" and carries; position 0 puts "1" in front.
// A position past the end of text changes nothing.
void IncrementDigitAt(std::string& text, uint8_t position);

// base to the power exponent by repeated 64-bit multiplication (1 for exponent 0).
int64_t PowerInt64(uint8_t exponent, int64_t base);

// Reads [blanks][+|-]digits[,digits][(E|e)[+|-]digits][blanks]; the first "." is
// taken as ",". Any other form gives 0, and so does a magnitude beyond the range of
// long double. Never throws; independent of the process locale.
long double TextToFloat(const std::string& text);

// Decimal text of value with "0" added on the left up to width characters (after
// the "-" of a negative value).
std::string IntToZeroPadded(uint8_t width, int64_t value);

// text repeated count times (empty for 0).
std::string RepeatText(const std::string& text, uint16_t count);

// Byte for byte between Windows 1251 and DOS 866, one the inverse of the other on all
// 256 byte values, so that text read from a table and written back is unchanged: the
// 66 Russian letters to the same letters, ASCII unchanged, the characters both code
// pages have (Є є Ї ї Ў ў ° · № ¤ and the no-break space) to their own bytes, and the
// remaining 51 bytes of each (866: box drawing, ∙ √ ■) paired in a fixed order
// (foundation/CodePage.h). The result has the length of the input.
std::string Win1251ToDos866(const std::string& text);
std::string Dos866ToWin1251(const std::string& text);
