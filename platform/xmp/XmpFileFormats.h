//===- platform/xmp/XmpFileFormats.h - XMP inside files: the handlers -----===//
//
// The file formats whose XMP the file layer of our XMP library reads and
// writes: JPEG (the standard XMP segment and extended XMP), TIFF and DNG
// (tag 700), our editor documents (image resource 1060), PNG (the iTXt
// chunk "XML:com.adobe.xmp"), MP4 and MOV (the XMP uuid box, moov/udta/XMP_),
// camera raws through a sidecar of the same base name ("name.xmp"), and a
// packet scan for everything else (PDF, EPS, JPEG 2000 ...).
//
// Every offset, length and count read from a file is checked against the
// bytes that remain and against a cap before it is used. A write never
// touches the file in place: the new file is made as a temporary file in the
// same folder, given the original's owner, mode and extended attributes,
// read back and checked (its XMP and, for JPEG, TIFF and DNG, its image
// data), and renamed over the original (SafeReplace).
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_XMPFILEFORMATS_H
#define PLATFORM_XMP_XMPFILEFORMATS_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::xmp::files {

/// The largest XMP packet read or written: 64 MB.
constexpr std::uint64_t kMaxPacketBytes = 64ull << 20;

/// Bytes to read from: a file or a buffer.
class Source {
public:
  virtual ~Source() = default;
  virtual std::uint64_t Size() const = 0;
  /// Reads exactly n bytes at offset; false when they are not all there.
  virtual bool Read(std::uint64_t offset, void* buffer, std::size_t n) const = 0;
  /// n bytes at offset as a string; empty and false past the end.
  bool ReadString(std::uint64_t offset, std::uint64_t n, std::string& out) const;
};

/// An open file read with pread; closes it on destruction. Small reads are
/// served from a window of the file read ahead at once (the markers and
/// lengths a handler walks lie close together), so the object is for one
/// thread and its file is not written through Descriptor() while it reads.
class FileSource : public Source {
public:
  explicit FileSource(int fd);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  std::uint64_t Size() const override { return fSize; }
  bool Read(std::uint64_t offset, void* buffer, std::size_t n) const override;
  int Descriptor() const { return fFd; }

  /// Bytes read ahead at a time; larger reads go straight to the file.
  static constexpr std::size_t kWindowBytes = 16384;

private:
  /// Up to n bytes at offset; the count read (short at the end of the file).
  std::size_t ReadUpTo(std::uint64_t offset, char* out, std::size_t n) const;

  int fFd;
  std::uint64_t fSize = 0;
  mutable std::unique_ptr<char[]> fWindow;
  mutable std::uint64_t fWindowOffset = 0;
  mutable std::size_t fWindowLength = 0;
};

/// A buffer the caller keeps alive.
class MemorySource : public Source {
public:
  MemorySource(const void* data, std::size_t size)
      : fData(static_cast<const std::uint8_t*>(data)), fSize(size) {}
  std::uint64_t Size() const override { return fSize; }
  bool Read(std::uint64_t offset, void* buffer, std::size_t n) const override;

private:
  const std::uint8_t* fData;
  std::uint64_t fSize;
};

/// One change of a file: the bytes [offset, offset + removed) are replaced by
/// `bytes`. Edits are applied in offset order and must not overlap; an edit
/// at the file's size appends.
struct Edit {
  std::uint64_t offset = 0;
  std::uint64_t removed = 0;
  std::string bytes;
};

enum class Kind { kNone, kJPEG, kTIFF, kPNG, kDocument, kMPEG4, kSidecar, kFolder, kScan };

/// What a handler found: the packet text (the serialised XMP), and for a
/// scanned packet where it lies and whether its trailer allows rewriting.
struct Found {
  bool present = false;
  std::string packet;
  std::vector<std::string> extended; // JPEG extended XMP, already joined
  std::uint64_t offset = 0;          // scanned packets only
  std::uint64_t length = 0;
  bool writable = false;
};

/// The handler for the bytes at the start of a file and its extension
/// (lower case, without the dot); kNone when no handler knows them.
Kind DetectKind(const Source& source, const std::string& extension);

/// Handler flags of a kind (the bits of the file layer's GetFileInfo).
std::uint32_t HandlerFlags(Kind kind);

/// Whether the extension is one of a camera raw that keeps its XMP in a
/// sidecar.
bool IsRawExtension(const std::string& extension);

/// The sidecar's path of a file: its folder and base name with ".xmp".
std::string SidecarPath(const std::string& path);

// Reading. Each answers false when the file is not of its format or its
// structure is broken; a well-formed file without XMP answers true with
// present false.
bool ReadJPEG(const Source& source, Found& out);
bool ReadTIFF(const Source& source, Found& out);
bool ReadPNG(const Source& source, Found& out);
bool ReadDocument(const Source& source, Found& out);
bool ReadMPEG4(const Source& source, Found& out);
/// Packets between "<?xpacket begin=" and the end processing instruction;
/// the last one found wins. limited scans only the first and last 4 MB.
bool ScanPackets(const Source& source, bool limited, Found& out);

// Writing: the edits that put `packet` (a serialised XMP packet) into the
// file. False when the file's structure does not allow it.
bool EditJPEG(const Source& source, const std::string& standard, const std::string& extended,
              const std::string& guid, std::vector<Edit>& edits);
/// One IFD0 entry a TIFF write sets besides the XMP's: its type, count and
/// value bytes in the file's byte order.
struct TIFFEntry {
  std::uint16_t tag = 0, type = 0;
  std::uint32_t count = 0;
  std::string value;
};
/// `more` are IFD0 entries set with the packet (their values appended to
/// the file); an entry the directory lacks moves the directory to the end.
bool EditTIFF(const Source& source, const std::string& packet, std::vector<Edit>& edits,
              const std::vector<TIFFEntry>& more = {});
bool EditPNG(const Source& source, const std::string& packet, std::vector<Edit>& edits);
bool EditDocument(const Source& source, const std::string& packet, std::vector<Edit>& edits);
bool EditMPEG4(const Source& source, const std::string& packet, std::vector<Edit>& edits);

/// Whether n bytes at offset x of a equal n bytes at offset y of b; false
/// as well when either is not all there.
bool SameBytes(const Source& a, std::uint64_t x, const Source& b, std::uint64_t y,
               std::uint64_t n);

// Image data left alone by a write: what a rewritten file must still hold
// byte for byte. False as well when either file cannot be read as one of
// the format.
/// JPEG: every marker segment before the first scan, in order, but the XMP
/// APP1 segments (standard and extended), and every byte from the first
/// scan (or the end of image) to the end of the file.
bool SameJPEGImage(const Source& a, const Source& b);
/// TIFF and DNG: the strips or tiles (and an old-style JPEG stream) of every
/// directory of the chain and of their sub-directories, in order.
bool SameTIFFImage(const Source& a, const Source& b);

/// One version of a file, as fstat or stat tell it: a save by another
/// program changes at least one field (a rename over the file brings
/// another inode, a rewrite in place another size or modification and
/// change time; the change time cannot be set back). Times to the
/// nanosecond the file system keeps.
struct FileVersion {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0; // nanoseconds since 1970
  std::int64_t changed = 0;
};
/// The version of the open file fd; false when it cannot be told.
bool VersionOfDescriptor(int fd, FileVersion& out);
/// The version of the file at path (links followed); false when there is
/// none.
bool VersionOfPath(const std::string& path, FileVersion& out);
bool operator==(const FileVersion& a, const FileVersion& b);

/// Writes `source` with `edits` applied to a new hidden file beside `path`
/// (made with O_EXCL), gives it the owner and group (where the system
/// permits), the mode and every extended attribute of the file at `path`
/// when there is one, checks it with `verify` (given its bytes as a source),
/// flushes it to the disk, renames it over `path` and flushes the folder.
/// On any failure the temporary file is removed, `path` is untouched and
/// the answer is an errno value; 0 on success. source may be null (a new
/// file of the edits' bytes). An existing file without write permission is
/// locked and refused with EACCES before anything is written.
///
/// With `readFrom` (the version of the file `source` was read from), the
/// file at `path` is checked to be still that version just before the
/// rename: when another program saved it meanwhile, nothing is replaced
/// and the answer is ESTALE (the caller reads the file again and redoes
/// its edits on the new content). A file that differs from that version
/// in its inode number alone is still it when it holds the bytes read.
int SafeReplace(const std::string& path, const Source* source, const std::vector<Edit>& edits,
                bool (*verify)(const Source&, const void* context), const void* context,
                const FileVersion* readFrom = nullptr);

/// Where a write goes: the file's folder, opened once, and the file's name
/// in it. Every step of a write (the read, the temporary, its check, the
/// rename) is made relative to the folder and never follows a link at the
/// name, so that a link planted in the path at any moment of the write is
/// not written through. Move-only; closes the folder.
class Place {
public:
  Place() = default;
  Place(Place&& other) noexcept;
  Place& operator=(Place&& other) noexcept;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place();

  int Folder() const { return fFolder; }
  /// The folder's path, links resolved; the file's name in it.
  const std::string& FolderPath() const { return fFolderPath; }
  const std::string& Leaf() const { return fLeaf; }

private:
  friend int OpenPlace(const std::string& path, Place& out);
  int fFolder = -1;
  std::string fFolderPath, fLeaf;
};

/// Opens the place of the file at path. A link at path is resolved first
/// (its target is the file written), unless a RefuseLinkAt of this thread
/// names path: then the name itself is the file, and a link there is
/// refused. 0 or an errno value (ELOOP for a refused link).
int OpenPlace(const std::string& path, Place& out);

/// Opens the file of place for reading, never through a link: -1 with
/// errno (ELOOP where a link stands) on failure.
int OpenForReading(const Place& place);

/// SafeReplace of the file at place. readFrom is compared with what the
/// name holds (a link there is another version), so a link planted after
/// the file was read makes the answer ESTALE, and the write redone on a
/// new place is refused with ELOOP.
int SafeReplace(const Place& place, const Source* source, const std::vector<Edit>& edits,
                bool (*verify)(const Source&, const void* context), const void* context,
                const FileVersion* readFrom = nullptr);

/// While it lives, every write of this thread to the file at path (its
/// folder's links resolved) refuses a link at the file's name: the file
/// was listed as no link, and a link found there is one planted since,
/// which would lead the write into whatever file it points at.
class RefuseLinkAt {
public:
  explicit RefuseLinkAt(const std::string& path);
  ~RefuseLinkAt();
  RefuseLinkAt(const RefuseLinkAt&) = delete;
  RefuseLinkAt& operator=(const RefuseLinkAt&) = delete;

private:
  std::string fKey;
};

/// Whether leaf is named as a write's temporary: ".NAME.xmp-XXXXXX".
bool IsTemporaryName(std::string_view leaf);

/// Removes from folder the temporaries of writes that were killed: the
/// hidden ".NAME.xmp-XXXXXX" files of this user that no process holds
/// (a write holds its temporary locked) and this process is not writing.
/// SafeReplace does it by itself at its first write into a folder in a
/// run; a listing that finds one does it too, for a folder the run does
/// not write into. With onceARun, a folder already swept in this run (by
/// either) is not looked at again. Answers how many were removed.
int RemoveStaleTemporaries(const std::string& folder, bool onceARun = false);

/// The steps of SafeReplace a test can make fail.
enum class ReplaceStep { kWrite, kVerify, kRename };
/// For tests: called before each step of every SafeReplace; an errno value
/// other than 0 makes the step fail with it (ENOSPC stands for a full
/// disk). The hook at kRename runs after the temporary is complete and
/// before the file is checked against the version read, the last moment
/// another program's save can come between. Null removes the hook.
using ReplaceFaultHook = int (*)(ReplaceStep step);
void SetReplaceFaultHook(ReplaceFaultHook hook);

} // namespace plat::xmp::files

#endif
