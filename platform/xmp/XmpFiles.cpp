//===- platform/xmp/XmpFiles.cpp - XMP inside files: the flat entries -----===//
//
// One XMPFilesObject per open file: the handler chosen at open, the packet
// read then, and the packet that CloseFile writes. Errors leave the entries
// as call results, never as exceptions.
//
//===----------------------------------------------------------------------===//
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <openssl/evp.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/xmp/TXMPFiles.h"
#include "platform/xmp/TXMPUtils.h"
#include "platform/xmp/XmpFileFormats.h"
#include "platform/xmp/XmpLegacy.h"

using namespace plat::xmp::files;

namespace {

constexpr const char* kNS_XMPNote = "http://ns.adobe.com/xmp/note/";
/// The largest standard packet of a JPEG file: one segment less its header.
constexpr std::size_t kMaxJPEGStandard = 65502 - 29;

// Thrown only by FilesFail. The message is a bare pointer that FilesGuard hands on to the caller's
// result after the exception is gone, so it must be a string literal or otherwise outlive the
// call.
struct Failure {
  std::int32_t id;
  const char* message;
};

[[noreturn]] void FilesFail(std::int32_t id, const char* message) { throw Failure{id, message}; }

// Runs an entry's body and turns whatever it throws into fields of the result. int32Result holds
// either the answer or the error id, so errMessage is what marks an error. bad_alloc is caught
// before std::exception, its base class, or running out of memory would be reported as a general
// library exception. Nothing here clears errMessage when the body succeeds.
template <typename F> void FilesGuard(XMPCallResult* result, F body) {
  try {
    body();
  } catch (const Failure& f) {
    result->errMessage = f.message;
    result->int32Result = std::uint32_t(f.id);
  } catch (const XMP_Error& e) {
    result->errMessage = e.GetErrMsg();
    result->int32Result = std::uint32_t(e.GetID());
  } catch (const std::bad_alloc&) {
    result->errMessage = "Out of memory";
    result->int32Result = kXMPErr_NoMemory;
  } catch (const std::exception&) {
    result->errMessage = "C++ standard library exception";
    result->int32Result = kXMPErr_StdException;
  } catch (...) {
    result->errMessage = "Unknown C++ exception";
    result->int32Result = kXMPErr_UnknownException;
  }
}

// Only a dot in the last path component counts: "/a/IMG.JPG" gives "jpg", while "/a.b/IMG" and
// "/a/IMG." give an empty string. A leading dot counts too, so "/a/.xmp" gives "xmp".
std::string Extension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot + 1 == path.size())
    return std::string();
  std::string e = path.substr(dot + 1);
  // Lowers ASCII letters only, so the answer does not depend on the locale and the other bytes of
  // a UTF-8 name stay as they are.
  for (char& c : e)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return e;
}

// Answers 32 upper-case hex digits, high half of each byte first: the byte 0x3F becomes "3F".
// Readers compare this name as text and require a length of 32, so neither the case nor the length
// may change.
std::string MD5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1 ||
      length != 16)
    FilesFail(kXMPErr_ExternalFailure, "Digest failed");
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

} // namespace

// State behind one files reference. OpenFile fills it, PutXMP only sets `pending`, and CloseFile
// does the writing. Between open and close no descriptor is held: a write opens the file again and
// works from `found`, the packet as it was at open.
struct XMPFilesObject {
  // Starts at 1 for the caller of the constructor entry, who gives it back through
  // DecrementRefCount.
  std::atomic<int> refCount{1};
  bool open = false;
  std::string path;
  std::uint32_t openFlags = 0;
  std::uint32_t format = 0;
  std::uint32_t handlerFlags = 0;
  Kind kind = Kind::kNone;
  Found found;
  XMPFilesAbortProc abort = nullptr;
  void* abortArg = nullptr;
  // The tree CloseFile is to write; null when PutXMP was not called since the open, and then
  // closing leaves the file alone.
  std::unique_ptr<TXMPMeta<std::string>> pending;

  // Leaves by exception, so it is called only where stopping does no harm: before `open` is set,
  // before a packet is handed out, and between two attempts at a write. It does not interrupt a
  // replacement under way.
  void CheckAbort() const {
    if (abort && abort(abortArg))
      FilesFail(kXMPErr_UserAbort, "User abort");
  }
};

namespace {

XMPFilesObject& Object(XMPFilesRef ref) {
  if (!ref)
    FilesFail(kXMPErr_BadObject, "Null XMP files reference");
  return *ref;
}

// Covers the kinds that have a structural reader. Sidecars, folders and scanned packets answer
// false here; OpenFile and Verify treat sidecars and scans on their own paths.
bool ReadKind(Kind kind, const Source& source, Found& found) {
  switch (kind) {
  case Kind::kJPEG: return ReadJPEG(source, found);
  case Kind::kTIFF: return ReadTIFF(source, found);
  case Kind::kPNG: return ReadPNG(source, found);
  case Kind::kDocument: return ReadDocument(source, found);
  case Kind::kMPEG4: return ReadMPEG4(source, found);
  default: return false;
  }
}

/// The raw file's XMP: its sidecar when there is one, else what the raw
/// itself carries (TIFF-based raws in tag 700, others by a limited scan).
void ReadRaw(XMPFilesObject& f, const Source& source) {
  const std::string sidecar = SidecarPath(f.path);
  const int fd = ::open(sidecar.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    FileSource side(fd);
    // The size is checked before the read, so an oversized sidecar is never loaded. An empty,
    // oversized or unreadable one counts as absent, and the raw's own XMP is looked for instead.
    if (side.Size() <= kMaxPacketBytes && side.ReadString(0, side.Size(), f.found.packet) &&
        !f.found.packet.empty()) {
      f.found.present = true;
      return;
    }
    // Drops whatever the failed sidecar read left behind before the readers below fill the same
    // object.
    f.found = Found();
  }
  if (ReadTIFF(source, f.found) && f.found.present)
    return;
  ScanPackets(source, true, f.found);
  // A packet found inside the raw is only read. For this kind WriteOnce puts the XMP into the
  // sidecar and leaves the raw as it is.
  f.found.writable = false;
}

// What WriteOnce tells Verify about the file it expects. It travels through SafeReplace as a plain
// void pointer, so it has to live, with the source that `original` points at, until SafeReplace
// returns.
struct VerifyContext {
  Kind kind;
  std::string expected;
  std::string extended; // JPEG: GUID and packet
  std::uint64_t offset = 0;
  const Source* original = nullptr; // the file being rewritten
  std::vector<Edit> legacy;         // JPEG: its EXIF and IPTC segments as rewritten
};

/// The rewritten file still holds the original's image data byte for byte.
bool SameImage(const VerifyContext& c, const Source& written) {
  if (!c.original)
    return true;
  switch (c.kind) {
  // SameJPEGImage compares every segment before the first scan except the XMP ones, so the EXIF
  // and IPTC segments this write changes on purpose would look like damage. The legacy edits are
  // passed along to account for them.
  case Kind::kJPEG: return SameJPEGImageBut(*c.original, written, c.legacy);
  case Kind::kTIFF: return SameTIFFImage(*c.original, written);
  default: return true;
  }
}

// Runs on the finished temporary file before the rename; false keeps the original in place. A
// sidecar is compared whole and a scanned packet only at its offset, while the other kinds are
// parsed again by their own reader, which also shows that the new structure can be read.
bool Verify(const Source& written, const void* context) {
  const auto& c = *static_cast<const VerifyContext*>(context);
  Found found;
  switch (c.kind) {
  case Kind::kSidecar: {
    std::string all;
    return written.ReadString(0, written.Size(), all) && all == c.expected;
  }
  case Kind::kScan: {
    std::string at;
    return written.ReadString(c.offset, c.expected.size(), at) && at == c.expected;
  }
  default:
    if (!ReadKind(c.kind, written, found) || !found.present || found.packet != c.expected)
      return false;
    if (!c.extended.empty() && std::find(found.extended.begin(), found.extended.end(),
                                         c.extended) == found.extended.end())
      return false;
    return SameImage(c, written);
  }
}

std::string Serialize(const TXMPMeta<std::string>& meta, std::uint32_t options,
                      std::uint32_t padding) {
  std::string packet;
  meta.SerializeToBuffer(&packet, options, padding);
  return packet;
}

/// The XMP the file held when it was opened, extended XMP included; null
/// when it held none or it does not parse.
std::unique_ptr<TXMPMeta<std::string>> ReadAtOpen(const XMPFilesObject& f) {
  if (!f.found.present)
    return nullptr;
  try {
    auto meta = std::make_unique<TXMPMeta<std::string>>(
        f.found.packet.data(), std::uint32_t(f.found.packet.size()));
    std::string guid;
    if (!f.found.extended.empty() && meta->GetProperty(kNS_XMPNote, "HasExtendedXMP", &guid)) {
      for (const std::string& ext : f.found.extended) {
        // Skips extended packets that belong to another digest. The size test also protects the
        // lines below: an entry that starts with a 32-character guid has at least 32 bytes, so the
        // subtraction of 32 cannot wrap around.
        if (guid.size() != 32 || ext.compare(0, 32, guid) != 0)
          continue;
        TXMPMeta<std::string> extended(ext.data() + 32, std::uint32_t(ext.size() - 32));
        TXMPUtils<std::string>::AppendProperties(
            extended, meta.get(), kXMPUtil_DoAllProperties | kXMPUtil_ReplaceOldValues);
        break;
      }
      // The property only links the two packets. With the trees joined it is removed, even when no
      // extended packet matched, so that it is not taken for a property of the file's own.
      meta->DeleteProperty(kNS_XMPNote, "HasExtendedXMP");
    }
    return meta;
  } catch (...) {
    // An old packet that does not parse must not block writing a new one, so every error becomes
    // null, the same answer as for a file without XMP.
    return nullptr;
  }
}

/// The file changed since WriteOnce read it: nothing was replaced.
struct ChangedWhileWritten {};

/// How many times a write is redone on a file another program keeps
/// saving before it gives up.
constexpr int kWriteAttempts = 4;

/// Reads the file, makes its edits and replaces it, once; throws
/// ChangedWhileWritten when another program saved it meanwhile.
void WriteOnce(XMPFilesObject& f) {
  const TXMPMeta<std::string>& meta = *f.pending;
  VerifyContext context{f.kind, std::string(), std::string(), 0, nullptr, {}};
  std::vector<Edit> edits;
  const std::string target = f.kind == Kind::kSidecar ? SidecarPath(f.path) : f.path;
  // The file is read and replaced in one folder opened once, never through
  // a link planted in the meantime.
  Place place;
  if (OpenPlace(target, place) != 0)
    FilesFail(kXMPErr_ExternalFailure, "Cannot open the file's folder");
  // A sidecar is written whole from the tree, so an existing one is not opened. `source` and
  // `context.original` then stay null, no version is compared, and Verify has no image data to
  // check.
  const int fd = f.kind == Kind::kSidecar ? -1 : OpenForReading(place);
  if (f.kind != Kind::kSidecar && fd < 0)
    FilesFail(kXMPErr_ExternalFailure, "Cannot open the file");
  // The version is taken before any byte is read: a save that lands while
  // the file is read is seen by the check before the rename.
  FileVersion readFrom;
  const bool versioned = fd >= 0 && VersionOfDescriptor(fd, readFrom);
  // From here the FileSource owns the descriptor and closes it on every way out, the exceptions
  // below included.
  std::unique_ptr<FileSource> source(fd >= 0 ? new FileSource(fd) : nullptr);
  context.original = source.get();
  bool ok = false;
  switch (f.kind) {
  case Kind::kJPEG: {
    std::string standard = Serialize(meta, kXMP_UseCompactFormat, 2048);
    // Padding is given up before the packet is split. A packet of 64,000 bytes without padding
    // comes to 66,048 with 2,048 bytes of it, over the limit of 65,473; with 1 byte it is 64,001
    // and still fits one segment.
    if (standard.size() > kMaxJPEGStandard)
      standard = Serialize(meta, kXMP_UseCompactFormat, 1);
    std::string extended, guid;
    if (standard.size() > kMaxJPEGStandard) {
      // Too large for one segment: the whole tree goes into extended XMP
      // and the standard packet names it by its digest.
      extended = Serialize(meta, kXMP_UseCompactFormat | kXMP_OmitPacketWrapper, 0);
      // The digest is taken over the exact bytes that go into the file, so `extended` must not
      // change after this line.
      guid = MD5Hex(extended);
      // The standard packet is built from a fresh tree that holds nothing but the digest, which
      // keeps it far below the limit however large the real tree is. The readers get the
      // properties back by merging the extended packet.
      TXMPMeta<std::string> note;
      std::string prefix;
      TXMPMeta<std::string>::RegisterNamespace(kNS_XMPNote, "xmpNote", &prefix);
      note.SetProperty(kNS_XMPNote, "HasExtendedXMP", guid.c_str());
      standard = Serialize(note, kXMP_UseCompactFormat, 2048);
      // The same layout the reader gives each entry of Found::extended, digest first and packet
      // after it, so Verify can search for it with a plain comparison.
      context.extended = guid + extended;
    } else {
      guid.assign(32, '0'); // unused without extended XMP
    }
    context.expected = standard;
    ok = EditJPEG(*source, standard, extended, guid, edits);
    if (ok) {
      // What the write changes reaches the EXIF and IPTC twins too.
      ReconcileJPEGLegacy(*source, ReadAtOpen(f).get(), meta, context.legacy);
      edits.insert(edits.end(), context.legacy.begin(), context.legacy.end());
      // Two independent edit lists were joined, and SafeReplace needs them in offset order. At
      // equal offsets the smaller removal goes first: an insertion {20, 0} must come before a
      // replacement {20, 500}, since after the replacement the bytes at 20 have already been
      // passed.
      std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.removed < b.removed;
      });
    }
    break;
  }
  case Kind::kTIFF:
  case Kind::kPNG:
  case Kind::kDocument:
  case Kind::kMPEG4: {
    context.expected = Serialize(meta, 0, 2048);
    if (f.kind == Kind::kTIFF) {
      std::vector<TIFFEntry> entries;
      std::vector<Edit> inPlace;
      // Runs before EditTIFF because the entries it collects are set in the same directory change
      // as the packet. Values changed where they lie come back in `inPlace` and are merged into
      // the edits afterwards. The tree from ReadAtOpen is a temporary that lives until this call
      // ends.
      ReconcileTIFFLegacy(*source, ReadAtOpen(f).get(), meta, entries, inPlace);
      ok = EditTIFF(*source, context.expected, edits, entries);
      if (ok && !inPlace.empty()) {
        edits.insert(edits.end(), inPlace.begin(), inPlace.end());
        std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
          return a.offset != b.offset ? a.offset < b.offset : a.removed < b.removed;
        });
      }
    } else if (f.kind == Kind::kPNG)
      ok = EditPNG(*source, context.expected, edits);
    else if (f.kind == Kind::kDocument)
      ok = EditDocument(*source, context.expected, edits);
    else
      ok = EditMPEG4(*source, context.expected, edits);
    break;
  }
  case Kind::kSidecar:
    context.expected = Serialize(meta, 0, 2048);
    // With no source, this single insertion at offset 0 is the whole content of the new file.
    edits.push_back({0, 0, context.expected});
    ok = true;
    break;
  case Kind::kScan: {
    // The length is passed on as a 32-bit number, so a longer packet is refused here before the
    // cast could cut it short.
    if (!f.found.writable || f.found.length > 0xFFFFFFFFull)
      FilesFail(kXMPErr_Unavailable, "The packet cannot be rewritten");
    // The packet keeps its place and its length; a tree that does not fit
    // fails in serialisation.
    context.expected = Serialize(meta, kXMP_ExactPacketLength, std::uint32_t(f.found.length));
    context.offset = f.found.offset;
    std::string at;
    // The offset dates from the open. Unless the same packet still lies there, writing would
    // overwrite unrelated bytes, so the write fails. This is checked again on each attempt, after
    // another program's save too.
    if (!source->ReadString(f.found.offset, f.found.length, at) || at != f.found.packet)
      FilesFail(kXMPErr_ExternalFailure, "The file changed since it was read");
    // As many bytes go in as come out, so nothing after the packet moves and offsets stored
    // elsewhere in the file stay valid.
    edits.push_back({f.found.offset, f.found.length, context.expected});
    ok = true;
    break;
  }
  default: FilesFail(kXMPErr_Unavailable, "The file's XMP cannot be written");
  }
  if (!ok)
    FilesFail(kXMPErr_BadValue, "The file's structure does not allow XMP to be written");
  // When the version could not be told, null is passed and the file is replaced without that
  // comparison.
  const int error =
      SafeReplace(place, source.get(), edits, Verify, &context, versioned ? &readFrom : nullptr);
  // Not a Failure, so that Write can tell a file that changed from an error that ends the write.
  // Unwinding closes the old source, and the next attempt opens the file afresh.
  if (error == ESTALE)
    throw ChangedWhileWritten{};
  if (error == EACCES || error == EPERM || error == ETXTBSY)
    FilesFail(kXMPErr_FilePermission, "The file or its folder refused the write");
  if (error == ENOSPC || error == EDQUOT)
    FilesFail(kXMPErr_DiskSpace, "The disk is full");
  if (error != 0)
    FilesFail(kXMPErr_ExternalFailure, "Writing the file failed");
}

/// Writes the pending packet into the file; a save by another program
/// while it is written is never undone: the write is redone on the file as
/// that program left it, and a file that keeps changing fails as busy.
void Write(XMPFilesObject& f) {
  for (int attempt = 1;; ++attempt) {
    try {
      WriteOnce(f);
      return;
    } catch (const ChangedWhileWritten&) {
      // The fourth change in a row ends the loop, so WriteOnce runs at most four times with an
      // abort check after each of the first three. Any other error leaves at once.
      if (attempt == kWriteAttempts)
        FilesFail(kXMPErr_FileChanged, "The file kept changing while it was written");
      f.CheckAbort();
    }
  }
}

} // namespace

void WXMPFiles_Initialize_1(std::uint32_t, XMPCallResult* result) { result->int32Result = 1; }

void WXMPFiles_Terminate_1() {}

void WXMPFiles_CTor_1(XMPCallResult* result) {
  FilesGuard(result, [&] { result->ptrResult = new XMPFilesObject; });
}

void WXMPFiles_IncrementRefCount_1(XMPFilesRef ref, XMPCallResult* result) {
  FilesGuard(result, [&] { Object(ref).refCount.fetch_add(1); });
}

void WXMPFiles_DecrementRefCount_1(XMPFilesRef ref, XMPCallResult* result) {
  FilesGuard(result, [&] {
    // fetch_sub answers the count before the subtraction, so 1 means this was the last reference,
    // and just one thread can see it. A tree still pending is discarded with the object; only
    // CloseFile writes.
    if (Object(ref).refCount.fetch_sub(1) == 1)
      delete ref;
  });
}

void WXMPFiles_SetAbortProc_1(XMPFilesRef ref, XMPFilesAbortProc proc, void* arg,
                              XMPCallResult* result) {
  FilesGuard(result, [&] {
    Object(ref).abort = proc;
    Object(ref).abortArg = arg;
  });
}

void WXMPFiles_OpenFile_1(XMPFilesRef ref, const char* path, std::uint32_t format,
                          std::uint32_t openFlags, XMPCallResult* result) {
  // There are three outcomes: an error, int32Result 1 for an opened file, and a plain return with
  // int32Result untouched when nothing asked for by the flags can take the file. In the last case
  // the object stays closed and can be used for another open.
  FilesGuard(result, [&] {
    XMPFilesObject& f = Object(ref);
    if (f.open)
      FilesFail(kXMPErr_BadObject, "A file is already open");
    if (!path || !*path)
      FilesFail(kXMPErr_BadParam, "Empty file path");
    f.CheckAbort();
    f.path = path;
    f.format = format;
    f.openFlags = openFlags;
    f.found = Found();
    f.pending.reset();
    struct stat st;
    if (::stat(path, &st) != 0)
      FilesFail(kXMPErr_ExternalFailure, "Cannot open the file");
    const bool useHandler = (openFlags & kXMPFilesOpenUseHandler) != 0;
    const bool scan = (openFlags & (kXMPFilesOpenPacketScan | kXMPFilesOpenLimitedScan)) != 0;
    if (S_ISDIR(st.st_mode)) {
      if (!useHandler)
        return;
      f.kind = Kind::kFolder;
      f.handlerFlags = HandlerFlags(f.kind);
      f.open = true;
      result->int32Result = 1;
      return;
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      FilesFail(kXMPErr_ExternalFailure, "Cannot open the file");
    FileSource source(fd);
    f.kind = Kind::kNone;
    if (useHandler) {
      const Kind kind = DetectKind(source, Extension(f.path));
      // A raw is accepted whether or not any XMP was found, since a sidecar can still be created
      // for it. For the other kinds a broken structure leaves kNone, and the file may then go to
      // the packet scan.
      if (kind == Kind::kSidecar) {
        ReadRaw(f, source);
        f.kind = kind;
      } else if (kind != Kind::kNone && ReadKind(kind, source, f.found)) {
        f.kind = kind;
      }
    }
    f.CheckAbort();
    if (f.kind == Kind::kNone) {
      if (!scan)
        return;
      // When both scan flags are set, the full scan wins.
      const bool limited = (openFlags & kXMPFilesOpenPacketScan) == 0;
      if (!ScanPackets(source, limited, f.found))
        return;
      f.kind = Kind::kScan;
      f.CheckAbort();
    }
    f.handlerFlags = HandlerFlags(f.kind);
    if (f.kind == Kind::kScan && f.found.present && f.found.writable)
      f.handlerFlags |= kXMPFilesScannedPacketWritable;
    // Set only after everything that can fail, so an error or abort above leaves the object
    // closed.
    f.open = true;
    result->int32Result = 1;
  });
}

void WXMPFiles_CloseFile_1(XMPFilesRef ref, std::uint32_t, XMPCallResult* result) {
  FilesGuard(result, [&] {
    XMPFilesObject& f = Object(ref);
    if (!f.open)
      return;
    // Cleared before the write, so the object counts as closed even when writing fails, and a
    // second close does nothing.
    f.open = false;
    std::unique_ptr<TXMPMeta<std::string>> pending = std::move(f.pending);
    if (pending) {
      f.pending = std::move(pending);
      // The pending tree is dropped on success and failure alike; a failed write is reported once
      // and is not tried again by a later close.
      try {
        Write(f);
      } catch (...) {
        f.pending.reset();
        throw;
      }
      f.pending.reset();
    }
  });
}

void WXMPFiles_GetFileInfo_1(XMPFilesRef ref, void* clientPath, std::uint32_t* openFlags,
                             std::uint32_t* format, std::uint32_t* handlerFlags,
                             SetClientStringProc setter, XMPCallResult* result) {
  // Each output may be null and is then skipped. Without an open file the call is no error: it
  // returns with int32Result and the outputs untouched.
  FilesGuard(result, [&] {
    XMPFilesObject& f = Object(ref);
    if (!f.open)
      return;
    if (clientPath && setter)
      setter(clientPath, f.path.data(), std::uint32_t(f.path.size()));
    if (openFlags)
      *openFlags = f.openFlags;
    if (format)
      *format = f.format;
    if (handlerFlags)
      *handlerFlags = f.handlerFlags;
    result->int32Result = 1;
  });
}

void WXMPFiles_GetXMP_1(XMPFilesRef ref, XMPMetaRef metaRef, void* clientPacket,
                        XMP_PacketInfo* info, SetClientStringProc setter, XMPCallResult* result) {
  FilesGuard(result, [&] {
    XMPFilesObject& f = Object(ref);
    if (!f.open)
      FilesFail(kXMPErr_BadObject, "No open file");
    f.CheckAbort();
    // A file without XMP is no error; int32Result is left alone and the caller's tree is not
    // touched.
    if (!f.found.present)
      return;
    if (metaRef) {
      // Wraps the caller's own object, so parsing and merging fill it directly. The content is the
      // packet read at open; a tree given to PutXMP since then does not show here. Unlike in
      // ReadAtOpen, a parse error reaches the caller.
      TXMPMeta<std::string> meta(metaRef);
      meta.ParseFromBuffer(f.found.packet.data(), std::uint32_t(f.found.packet.size()), 0);
      std::string guid;
      if (!f.found.extended.empty() && meta.GetProperty(kNS_XMPNote, "HasExtendedXMP", &guid)) {
        for (const std::string& ext : f.found.extended) {
          if (ext.compare(0, 32, guid) != 0 || guid.size() != 32)
            continue;
          TXMPMeta<std::string> extended(ext.data() + 32, std::uint32_t(ext.size() - 32));
          TXMPUtils<std::string>::AppendProperties(
              extended, &meta, kXMPUtil_DoAllProperties | kXMPUtil_ReplaceOldValues);
          break;
        }
        meta.DeleteProperty(kNS_XMPNote, "HasExtendedXMP");
      }
    }
    // Hands out the packet text as read. For a JPEG with extended XMP that is the standard packet
    // alone, without the properties merged above.
    if (clientPacket && setter)
      setter(clientPacket, f.found.packet.data(), std::uint32_t(f.found.packet.size()));
    if (info) {
      // Only a scanned packet has a known place in the file; -1 says there is none to tell.
      info->offset = f.kind == Kind::kScan ? std::int64_t(f.found.offset) : -1;
      info->length = std::int32_t(std::min<std::size_t>(f.found.packet.size(), 0x7FFFFFFF));
      info->writeable = f.kind != Kind::kScan || f.found.writable;
    }
    result->int32Result = 1;
  });
}

void WXMPFiles_CanPutXMP_1(XMPFilesRef ref, XMPMetaRef metaRef, void*, void*,
                           XMPCallResult* result) {
  FilesGuard(result, [&] {
    XMPFilesObject& f = Object(ref);
    if (!f.open || !(f.openFlags & kXMPFilesOpenForUpdate) || !metaRef)
      return;
    // These handlers can make room for a packet of another size, so the tree need not be measured.
    if (f.handlerFlags & (kXMPFilesCanAddXMP | kXMPFilesCanRewrite)) {
      result->int32Result = 1;
      return;
    }
    if (f.kind == Kind::kScan && f.found.present && f.found.writable) {
      TXMPMeta<std::string> meta(metaRef);
      std::string packet;
      meta.SerializeToBuffer(&packet, kXMP_UseCompactFormat, 1);
      // A scanned packet cannot grow: against a found length of 4,096 bytes, a tree that
      // serialises to 3,000 answers 1 and one of 5,000 answers 0.
      result->int32Result = packet.size() <= f.found.length ? 1 : 0;
    }
  });
}

void WXMPFiles_PutXMP_1(XMPFilesRef ref, XMPMetaRef metaRef, void*, void*, XMPCallResult* result) {
  FilesGuard(result, [&] {
    XMPFilesObject& f = Object(ref);
    if (!f.open)
      FilesFail(kXMPErr_BadObject, "No open file");
    if (!(f.openFlags & kXMPFilesOpenForUpdate))
      FilesFail(kXMPErr_BadParam, "The file is open for reading only");
    if (!metaRef)
      FilesFail(kXMPErr_BadParam, "Null XMP object");
    // Refuses here what WriteOnce could not write, so the caller learns of it now and not when
    // closing.
    if (f.kind == Kind::kFolder || f.kind == Kind::kNone ||
        (f.kind == Kind::kScan && !(f.found.present && f.found.writable)))
      FilesFail(kXMPErr_Unavailable, "The file's XMP cannot be written");
    // Keeps a clone, so changes the caller makes to its tree afterwards do not reach the file. A
    // second call replaces the first tree, and nothing is written until CloseFile.
    f.pending.reset(new TXMPMeta<std::string>(TXMPMeta<std::string>(metaRef).Clone(0)));
  });
}
