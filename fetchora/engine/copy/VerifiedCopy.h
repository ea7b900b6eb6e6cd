// VerifiedCopy.h - copies a file into a folder so that only a whole, verified copy ever gets a name there.
//
// Plain C++ over the POSIX file calls and a CRC-32 (Crc32.h), shared by the
// source plug-ins and the download engine. A copy is written to a new
// temporary file (created exclusively, mode 0600), checksummed while it is
// written, flushed to disk, read back and compared in size and checksum
// (a file's copy with the file itself, byte for byte),
// given the source's modification time and the mode of any new file of the
// user (0666 less the umask), and only then renamed to its name
// with RENAME_NOREPLACE: an existing file is never replaced, and a name
// taken meanwhile moves on to the next free one ("stem-1.ext", ...). On any
// failure the temporary file is removed and nothing else is touched.
// Write-back of the copy is started as it is written, so the flush at its
// end waits for little.
#ifndef FETCHORA_ENGINE_COPY_VERIFIEDCOPY_H
#define FETCHORA_ENGINE_COPY_VERIFIEDCOPY_H

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

namespace VerifiedCopy {

enum class Result {
  Ok,
  DiskFull,   // ENOSPC, EFBIG or EDQUOT while writing or flushing
  ReadError,  // the source failed to read (a card pulled, a bad sector)
  WriteError, // any other failure to create, write, flush or rename
  Mismatch,   // the copy read back differs in size or checksum
  BadName,    // the wanted name is not a plain leaf name
  Cancelled,  // the progress callback asked to stop
};

// The bytes to copy. Tests put a failing reader in its place.
class Reader {
public:
  virtual ~Reader() = default;
  // Like read(2): bytes read, 0 at the end, -1 with errno set.
  virtual ssize_t read(void* buffer, std::size_t size) = 0;
};

// Reads a file descriptor it does not own.
class FdReader : public Reader {
public:
  explicit FdReader(int fd) : mFd(fd) {}
  ssize_t read(void* buffer, std::size_t size) override;

private:
  int mFd;
};

struct Request {
  std::string folder;     // where the copy is to be named
  std::string name;       // the wanted leaf name
  std::string tempFolder; // where the temporary file is made (empty: folder)
  int64_t modified = -1;  // seconds since 1970 for the copy, -1 to leave it
  uint64_t expectedSize = UINT64_MAX; // the source's size when known
  // Called after each block with the bytes written so far; false stops.
  std::function<bool(uint64_t)> progress;
  // Flush the copy before it is named, and its folder after; a caller that
  // flushes the copy itself before relying on it, and its final folder,
  // leaves these off (write-back of the copy is still started).
  bool flushFile = true;
  bool flushFolder = true;
  // Called with each name between its last check and the rename that takes
  // it (tests take a name meanwhile); may be empty.
  std::function<void(const std::string& path)> beforeRename;
};

struct Outcome {
  Result result = Result::WriteError;
  std::string finalName; // the name the copy got (only with Ok)
  uint64_t size = 0;
  uint32_t crc = 0;
  int error = 0; // errno of the failure, when there was one
};

// A leaf name that names a file inside a folder: not "", ".", "..", and
// without '/' or NUL.
bool IsSafeLeafName(const std::string& name);

// The mode a new file of this process gets: 0666 less the umask.
mode_t NewFileMode();

// The numbered form of name: "IMG.JPG", 3 -> "IMG-3.JPG".
std::string NumberedName(const std::string& name, unsigned number);

// Copies from into request.folder as described above.
Outcome Copy(Reader& from, const Request& request);
// Copies the regular file at sourcePath (links are not followed), with its
// size and modification time. On the copy's file system the kernel copies
// the bytes (copy_file_range); elsewhere it reads and writes as Copy does.
// Either way the read-back reads the source again beside the copy,
// compares them byte for byte and checksums the source.
Outcome CopyFile(const std::string& sourcePath, Request request);

// Renames fromPath to folder/name without replacing anything; a taken name
// moves on to the next free numbered one. The folder is flushed after
// unless flush is false. The name used goes to finalName. Both must be on
// one file system.
Result MoveNoReplace(const std::string& fromPath, const std::string& folder, const std::string& name,
                     std::string& finalName, int* error = nullptr, bool flush = true,
                     const std::function<void(const std::string& path)>& beforeRename = {});

// One rename(2) that never replaces: 0, or the errno (EEXIST when taken).
int RenameNoReplace(const std::string& from, const std::string& to);
// Flushes a folder's entries to disk.
void SyncFolder(const std::string& folder);
// Flushes a file's data and its metadata to disk: 0, or the errno. It
// goes through gSyncFile.
int SyncFile(const std::string& path);
// Opens the file and fsyncs it: 0, or the errno.
int FsyncFile(const std::string& path);

// Test seam: the flush SyncFile makes (FsyncFile unless a test fails some
// files' flushes). It may be called from several threads at once.
extern int (*gSyncFile)(const std::string& path);

} // namespace VerifiedCopy

#endif
