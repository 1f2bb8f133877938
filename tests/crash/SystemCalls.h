// Counting and breaking the system calls that change files, for the crash test.
//
// The crash test program defines the C library's file calls itself (SystemCalls.c),
// so every call of the engine and of the C++ library reaches the kernel through
// them. A call counts when it names a file in the watched folder (by path, or by a
// descriptor that refers to one). At the chosen call number the process either
// ends at once with KilledExitCode (as a SIGKILL there would leave the disk) or the
// call fails with the chosen errno without doing anything. Unwatched calls and
// every call while the mode is Off go straight to the kernel.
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

#ifdef __cplusplus
}
#endif
