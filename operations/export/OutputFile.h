// Where an export writes: a file that replaces OUT only once it is whole, or
// standard output. Bytes are gathered in a buffer and written a block at a time.
#pragma once

#include <string>
#include <string_view>

#include "operations/export/TextBuffer.h"

// The new file is made beside OUT (OUT's folder, a hidden name with a random part,
// O_EXCL | O_NOFOLLOW), written, handed to the storage (fsync) and renamed over OUT
// by Commit, so that a failure or a kill at any moment leaves OUT as it was or
// whole. OUT reached through a symbolic link is replaced beside the file the link
// leads to, the link staying; an existing OUT keeps its access rights. Failures
// throw EInOutError (operation, path, system text); the temporary file is removed
// by every path that does not commit.
class TReplacingFile {
public:
  // Makes the temporary file. Throws EInOutError when OUT exists and may not be
  // written (read-only), or when the file cannot be made.
  explicit TReplacingFile(const std::string& outPath);
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  // The temporary file's path, for a library that writes the file itself (closed
  // by CloseForOthers first).
  const std::string& TemporaryPath() const { return temporaryPath_; }
  const std::string& TargetPath() const { return targetPath_; }
  int Descriptor() const { return fd_; }
  // Closes this object's descriptor, so that another writer may use the path.
  void CloseForOthers();
  // fsync, rename over OUT, fsync of the folder.
  void Commit();

private:
  std::string targetPath_;
  std::string temporaryPath_;
  int fd_ = -1;
  bool committed_ = false;
};

// A buffer in front of a descriptor: Text() is appended to, Spill() writes it out
// when a block has gathered, Drain() writes the rest. Write failures throw
// EInOutError naming path.
class TOutputStream {
public:
  TOutputStream(int fd, std::string path);
  TTextBuffer& Text() { return text_; }
  void Append(std::string_view bytes) { text_.append(bytes); }
  // Without a descriptor (-1) the text only gathers, for a caller that takes it.
  void Spill() {
    if (fd_ >= 0 && text_.size() >= BlockBytes) Drain();
  }
  void Drain();
  // Drains the text, then writes bytes.
  void Write(std::string_view bytes);

private:
  static constexpr size_t BlockBytes = size_t(1) << 20;
  int fd_;
  std::string path_;
  TTextBuffer text_;
};
