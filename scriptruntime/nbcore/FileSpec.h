//===- scriptruntime/nbcore/FileSpec.h - Files and folders for scripts ----===//
//
// NbCore::FileSpec names a file or folder by its path (it may not exist);
// File reads one, Folder lists one, FileUtils finds the special folders.
// Paths are UTF-8 on disk; "~" at the front stands for the home folder.
// Results: 0 for success, otherwise an NbCore error code.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTRUNTIME_NBCORE_FILESPEC_H
#define SCRIPTRUNTIME_NBCORE_FILESPEC_H

#include <cstdint>
#include <cstdio>

#include "scriptruntime/nbcore/String.h"

namespace NbCore {

class FileSpec {
public:
  /// Attribute bits of getAttributes; 0 means the item is absent.
  enum : uint32_t { kExists = 1, kFolder = 2, kHidden = 4, kReadOnly = 8, kLink = 16 };

  FileSpec() = default;
  /// A relative path is taken from the current folder; "~" is expanded.
  FileSpec(const String& path, bool unused);

  uint32_t getAttributes() const;
  /// The extension without its dot; "" when the name has none.
  String getExtension() const;
  String getName() const;
  /// The name without its extension.
  String getRootName() const;
  /// The absolute, normalised path.
  const String& getPath() const { return fPath; }
  /// Deletes the file (not a folder); kErrIO when it cannot be deleted.
  int32_t remove() const;
  FileSpec getParent() const;
  /// "file://" and the path with its bytes outside the unreserved set
  /// percent-encoded (the flag is kept for callers).
  String getAbsoluteURI(bool unused) const;

private:
  String fPath;
};

class File {
public:
  explicit File(const FileSpec& spec) : fSpec(spec) {}
  ~File() { close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  /// Modes: "r" or "rb" read an existing file, "e" opens an existing one
  /// for reading and writing, "w" creates (or empties) one for writing.
  int32_t open(const char* mode, int32_t unused1, int32_t unused2);
  bool isOpen() const { return fFile != nullptr; }
  /// Up to count characters of the UTF-8 text (a byte-order mark skipped);
  /// count < 0 reads to the end.
  int32_t read(int32_t count, String& text);
  /// Up to count bytes from the current position (count < 0: to the end),
  /// one character per byte (the "BINARY" encoding).
  int32_t readBinary(int32_t count, String& text);
  /// Writes the text in UTF-8 at the current position.
  int32_t write(const String& text);
  /// whence 0 from the start, 1 from the current position, 2 from the end.
  int32_t seek(int64_t offset, int32_t whence);
  /// The file's length in bytes; -1 when it is not open.
  int64_t length();
  int32_t close();

private:
  FileSpec fSpec;
  std::FILE* fFile = nullptr;
};

/// Offered each entry of a folder in name order.
class FileFilter {
public:
  virtual ~FileFilter() = default;
  /// Answers false to stop the iteration.
  virtual bool fileAction(const FileSpec& entry) = 0;
};

class Folder {
public:
  explicit Folder(const FileSpec& spec) : fSpec(spec) {}
  /// kErrIO when the folder cannot be read.
  int32_t iterate(FileFilter& filter, int32_t unused);

private:
  FileSpec fSpec;
};

namespace FileUtils {
/// 7 the user's data folder ($XDG_DATA_HOME), 8 the one shared by all users
/// (the first folder of $XDG_DATA_DIRS, by default /usr/local/share), 11
/// the data folder the suite's programs share (the user's $XDG_DATA_HOME).
/// kErrBadArgument for other codes.
int32_t getSpecialDir(int32_t code, FileSpec& out);
} // namespace FileUtils

} // namespace NbCore

#endif
