// Counting and breaking the system calls that change files, for the crash test.
//
// The crash test program defines the C library's file calls itself (SystemCalls.c),
// so every call of the engine and of the C++ library reaches the kernel through
// them. A call counts when it names a file in the watched folder (by path, a relative
// one by where it leads from the working folder, or by a descriptor that refers to
// one). At the chosen call number the process either ends at once with
// KilledExitCode (as a SIGKILL there would leave the disk) or the call fails with the
// chosen errno without doing anything. Unwatched calls and every call while the mode
// is Off go straight to the kernel.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The kinds of call, as bits of a mask. Writes also cover writev, sendfile and
// copy_file_range; Create is an open with O_CREAT or O_TRUNC, Open every other open;
// Rename also covers link; Truncate also covers fallocate.
enum TCallKind {
  CallWrite = 1, CallCreate = 2, CallOpen = 4, CallRename = 8, CallDelete = 16,
  CallTruncate = 32, CallSync = 64, CallRead = 128
};

enum TCallMode { CallsOff, CallsCount, CallsKill, CallsFail };

enum { KilledExitCode = 77 };

// Watches the folder (an absolute path without a trailing slash); mode Off.
void CallsWatch(const char* folder);
// Counts the watched calls of the kinds in kindMask; with CallsKill or CallsFail
// acts on call number nth (from 1), failing it with errorNumber.
void CallsStart(enum TCallMode mode, unsigned kindMask, unsigned nth, int errorNumber);
void CallsStop(void);
// Calls counted since CallsStart.
unsigned CallsCounted(void);
// While counting, each counted call is described in one line ("pwrite t.dbt 512+516")
// written to this descriptor; -1 for none.
void CallsDescribeTo(int fd);

// Recording for the power-loss replay: while a recorder is set, every successful
// watched call that changes what a power loss may keep is passed to it after the
// kernel did it. Inode numbers identify files; names are file names in the watched
// folder (calls on files in its subfolders are not recorded).
enum TRecordedKind {
  RecordedWrite,       // Inode, Offset, Bytes, Count
  RecordedTruncate,    // Inode, Offset (the new size)
  RecordedSync,        // Inode (fsync or fdatasync of a file)
  RecordedSyncFolder,  // fsync of the watched folder itself
  RecordedCreate,      // Name, Inode: a new file
  RecordedRename,      // Name -> Other
  RecordedUnlink,      // Name
  RecordedLink,        // Name -> Other (a second name)
  RecordedUnsupported  // a call the replay does not model (Name says which)
};

struct TRecordedCall {
  enum TRecordedKind Kind;
  const char* Name;
  const char* Other;
  unsigned long long Inode;
  long long Offset;
  const void* Bytes;
  long long Count;
};

typedef void (*TCallRecorder)(const struct TRecordedCall* call);
// Sets the recorder (NULL: none).
void CallsRecordTo(TCallRecorder recorder);

// For the two-process stress: every flock() of this process first sleeps this many
// microseconds (0: none), which widens the time between an open and its lock.
void CallsStallBeforeLock(unsigned microseconds);

#ifdef __cplusplus
}
#endif
