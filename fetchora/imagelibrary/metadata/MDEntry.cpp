// Metadata library: entry points, write-back in place, ICC profiles, the XMP container and dates.
#include "fetchora/imagelibrary/metadata/MDEntry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fetchora/imagelibrary/metadata/MDConvert.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/imagelibrary/metadata/MDPack.h"
#include "fetchora/imagelibrary/metadata/MDParse.h"
#include "fetchora/imagelibrary/metadata/MDReaders.h"
#include "fetchora/imagelibrary/metadata/MDStream.h"
#include "fetchora/imagelibrary/metadata/MDThumb.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQMD5.h"
#include "fetchora/support/ZQStream.h"
#include "platform/xmp/XMPClient.h"

const char kMDGlsNamespace[] = "http://ns.fetchora.org/gloam/1.0/";

namespace {

// Null matches nothing here, not even another null, so an item without a namespace, name or text
// is never taken for a match.
bool MDEntrySame(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

_t_MetadataItem* Find(_t_MetadataPool* pool, const char* ns, const char* name, const char* text = nullptr) {
  _t_MetadataItem* item = nullptr;
  GetMDMatch(pool->root, ns, name, nullptr, text, &item);
  return item;
}

// Several searches in one walk: each key gets the item GetMDMatch would
// find for it (the first live match, children searched the same way).
struct Wanted {
  const char* ns;
  const char* name;
  const char* text;
  // Must be null when a search starts: a filled slot counts as already found and is not searched
  // again.
  _t_MetadataItem* found;
};

// Goes depth first: an item is tested before its children, and its children before its next
// sibling. The count of open keys is passed by reference through the recursion, so every level
// stops as soon as the last key is found.
template <size_t N> void FindAll(_t_MetadataItem* item, Wanted (&wanted)[N], size_t& missing) {
  for (; item != nullptr && missing > 0; item = item->next) {
    // A deleted item hides its whole subtree from the search.
    if (item->flags & kMDDeleted)
      continue;
    for (Wanted& w : wanted)
      if (w.found == nullptr && MDEntrySame(item->ns, w.ns) && MDEntrySame(item->name, w.name) &&
          (w.text == nullptr || MDEntrySame(item->text, w.text))) {
        w.found = item;
        --missing;
      }
    if (item->child != nullptr && !(item->flags & kMDNoDescend))
      FindAll(item->child, wanted, missing);
    // Ends this list even if more siblings are linked behind the item.
    if (item->flags & kMDLastVisible)
      break;
  }
}

template <size_t N> void FindAll(_t_MetadataPool* pool, Wanted (&wanted)[N]) {
  size_t missing = N;
  FindAll(pool->root, wanted, missing);
}

struct IgnoredCaption {
  int kind; // 0 prefix, 1 exact
  const char* text;
};

const IgnoredCaption gIgnoredCaptionList[] = {
    {0, "OLYMPUS DIGITAL CAMERA"}, {0, "MINOLTA DIGITAL CAMERA"}, {0, "EPSON DSC picture"},
    {0, "GC-QX5 Image"},           {0, "TOSHIBA Exif JPEG"},      {0, " File Name : "},
    {0, "AGFA DIGITAL CAMERA"},    {0, "KONICA MINOLTA DIGITAL CAMERA"},
    {1, "\x92"},                   {0, ""}};

const char* const kSoftwareName = "";

// ApplyBody calls it with the path of the finished, verified temporary file just before the
// rename; a nonzero return cancels the replacement.
int (*gBeforeReplaceHook)(const char*) = nullptr;

// Picks the reader from the file's type, then derives the pool's summary fields from the items
// read: layers, text, rotation and colour mode. It leaves cleaning up and catching raised errors
// to MDGetMetadata.
int MDGetMetadataZZ(_t_ZQStmRec* stream, _t_MetadataPool* pool, const char* path, long position) {
  const int32_t size = MDGetFileSize(stream);
  int32_t type = MDGetFileType(stream);
  // An extension that does not fit the detected type makes the type unknown, which ends in
  // kMDBadFile below. A null or empty path skips this check.
  if (path != nullptr && path[0] != 0 && MDCheckFileExtension(type, path) != kMDNoErr)
    type = kMDFileUnknown;
  pool->fileType = type;
  stream->procs->fSeek(stream, position, 0);
  int result;
  switch (type) {
  case kMDFileBMP: result = MDGetBmpMetadata(stream, pool, size); break;
  case kMDFileGIF: result = MDGetGifMetadata(stream, pool, size); break;
  case kMDFilePDF: result = MDGetPdfMetadata(stream, pool, size); break;
  case kMDFilePNG: result = MDGetPngMetadata(stream, pool, size); break;
  case kMDFileVUV:
  case kMDFileVQD: result = MDGetVqdMetadata(stream, pool, size); break;
  case kMDFileJPEG: result = MDGetJpegMetadata(stream, pool, size); break;
  case kMDFileTIFF: result = MDGetTiffMetadata(stream, pool, size); break;
  default: return kMDBadFile;
  }
  // A JPEG is never marked as layered. For the rest, one nonzero byte among the first two of
  // LayerState is enough, so the test does not depend on byte order.
  if (type != kMDFileJPEG) {
    _t_MetadataItem* state = Find(pool, "vq", "LayerState");
    _t_MetadataItem* group = Find(pool, "vq", "LayersGroup");
    if ((state != nullptr && state->data != nullptr &&
         ((state->length >= 1 && state->data[0] != 0) || (state->length >= 2 && state->data[1] != 0))) ||
        (group != nullptr && group->length > 2) || Find(pool, "tiff", "TessalineLayers") != nullptr)
      pool->hasLayers = 1;
  }
  MDDeleteNullStrings(pool);
  // One successful step of the iterator proves there is text, so the walk goes no further.
  if (MDPropIter* iter = InitMDTextIter(pool)) {
    _t_MetadataItem* item;
    if (MDTextIterNext(iter, &item) == kMDNoErr)
      pool->hasText = 1;
    DestroyMDTextIter(iter);
  }
  // The code below addresses these rows by index, so a new key belongs at the end.
  Wanted wanted[] = {{"nikon", "NikonRotate", nullptr, nullptr},
                     {"exif", "ColorSpace", nullptr, nullptr},
                     {"jpeg", "APP2", "ICC_PROFILE", nullptr},
                     {"tiff", "InterColorProfile", nullptr, nullptr},
                     {"vq", "ICCProfile", nullptr, nullptr}};
  FindAll(pool, wanted);
  _t_MetadataItem* nikon = wanted[0].found;
  // The angle sits in bytes 1369 and 1370, so the note must hold at least 1371 bytes.
  if (nikon != nullptr && nikon->type == kMDTypeUndef && nikon->length > 1370 && nikon->data != nullptr) {
    // The low byte comes first: bytes 0x0E 0x01 give 14 + 256 = 270, which selects orientation
    // "6". An angle other than 0, 90, 180 or 270 leaves the pool as it was read.
    const int angle = nikon->data[1369] | nikon->data[1370] << 8;
    const char* orientation = angle == 0 ? "1" : angle == 90 ? "8" : angle == 180 ? "3" : angle == 270 ? "6" : nullptr;
    if (orientation != nullptr) {
      result = PutMDProp(pool, "tiff", "Orientation", "short", orientation, 3);
      // The pool changed: search again.
      for (Wanted& w : wanted)
        w.found = nullptr;
      FindAll(pool, wanted);
    }
  }
  // Must follow the maker note step, so that an Orientation written there counts towards the
  // rotation.
  pool->rotation = MDGetOrientation(pool);
  _t_MetadataItem* colorSpace = wanted[1].found;
  // Runs before the profile step, which builds on its result. An unknown mode with an sRGB tag and
  // an embedded profile goes from unknown to sRGB and then to RGB with profile; without the tag it
  // would stay unknown.
  if ((pool->colorMode == kMDColorUnknown || pool->colorMode == kMDColorRGB ||
       pool->colorMode == kMDColorRGBProfile) &&
      colorSpace != nullptr && MDEntrySame(colorSpace->text, "sRGB"))
    pool->colorMode = kMDColorSRGB;
  if (wanted[2].found != nullptr || wanted[3].found != nullptr || wanted[4].found != nullptr) {
    if (pool->colorMode == kMDColorRGBA)
      pool->colorMode = kMDColorRGBAProfile;
    else if (pool->colorMode == kMDColorSRGB || pool->colorMode == kMDColorRGB)
      pool->colorMode = kMDColorRGBProfile;
  }
  return result;
}

// Image data comparison ------------------------------------------------------------------

struct Digest {
  ZQMD5Context context;
  Digest() { MD5Init(&context, true); }
  void Add(const void* bytes, size_t length) { MD5Update(&context, bytes, length); }
  // Closes both digests, so it can be called once per pair and nothing may be added to either
  // afterwards.
  bool Same(Digest& other) {
    MD5Final(&context);
    MD5Final(&other.context);
    return std::memcmp(context.digest, other.context.digest, 16) == 0;
  }
};

// The fields a write rewrote, their new bytes put in place of the source's.
using Rewrites = std::vector<MDFieldRewrite>;

// The piece holds the file's bytes from AT to AT + N. Each byte of a four-byte field is tested on
// its own, because a field may straddle two pieces: with AT 1000, N 100 and a field at 1098, two
// bytes go to places 98 and 99 here and the other two to the start of the next piece. A negative
// AT, from a failed ftell, patches nothing.
void Patch(uint8_t* piece, size_t n, long at, const Rewrites& rewrites) {
  for (const MDFieldRewrite& r : rewrites)
    for (uint32_t i = 0; i < 4; ++i)
      if (at >= 0 && int64_t{r.at} + i >= at && int64_t{r.at} + i < at + static_cast<int64_t>(n))
        piece[r.at + i - at] = r.bytes[i];
}

// Hashes exactly COUNT bytes from the current position; a file that ends sooner is a failure,
// unlike in HashRest. The bytes are patched before they are hashed, so the digest is that of the
// rewritten file.
bool HashBytes(FILE* f, int64_t count, Digest& d, const Rewrites& rewrites = {}) {
  uint8_t piece[kMDCopyPiece];
  while (count > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(count, sizeof piece));
    const long at = rewrites.empty() ? 0 : std::ftell(f);
    if (std::fread(piece, 1, n, f) != n)
      return false;
    Patch(piece, n, at, rewrites);
    d.Add(piece, n);
    count -= static_cast<int64_t>(n);
  }
  return true;
}

bool HashRest(FILE* f, Digest& d, const Rewrites& rewrites = {}) {
  uint8_t piece[kMDCopyPiece];
  size_t n;
  long at = rewrites.empty() ? 0 : std::ftell(f);
  while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) {
    Patch(piece, n, at, rewrites);
    d.Add(piece, n);
    at += static_cast<long>(n);
  }
  // A short read is the normal end here, so only the stream's error flag tells a read failure from
  // the end of the file.
  return std::ferror(f) == 0;
}

// A JPEG's image data: every segment but APPn and COM, and everything from
// the scan on, but for COUNT bytes at SKIP (zeros a write dropped), and with
// the new bytes of the trailer fields it rewrote.
bool JpegImageDigest(FILE* f, Digest& d, long skip = 0, uint32_t count = 0, const Rewrites& rewrites = {}) {
  uint8_t b[4];
  if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(b, 1, 2, f) != 2 || b[0] != 0xFF || b[1] != 0xD8)
    return false;
  for (;;) {
    // Each segment starts with 0xFF, its marker code and a big-endian length that counts its own
    // two bytes. Hence a length below 2 is malformed, and the payload is the length less 2.
    if (std::fread(b, 1, 4, f) != 4 || b[0] != 0xFF)
      return false;
    const int length = b[2] << 8 | b[3];
    if (length < 2)
      return false;
    if (b[1] == 0xFE || (b[1] >= 0xE0 && b[1] <= 0xEF)) {
      if (std::fseek(f, length - 2, SEEK_CUR) != 0)
        return false;
      continue;
    }
    // Marker and length are hashed along with the payload, so a segment that changed its kind or
    // size shows up too.
    d.Add(b, 4);
    if (!HashBytes(f, length - 2, d))
      return false;
    if (b[1] == 0xDA) {
      // SKIP is an offset from the start of the file and must not lie before the scan data. If the
      // scan data starts at 5000, SKIP is 90000 and COUNT is 64, then 85000 bytes are hashed, the
      // position jumps to 90064 and HashRest takes the remainder.
      if (count != 0) {
        const long at = std::ftell(f);
        if (at < 0 || skip < at || !HashBytes(f, skip - at, d, rewrites) || std::fseek(f, count, SEEK_CUR) != 0)
          return false;
      }
      return HashRest(f, d, rewrites);
    }
  }
}

// A document's image data: all but its image resources.
bool VqdImageDigest(FILE* f, Digest& d) {
  uint8_t h[26], l[4];
  if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(h, 1, 26, f) != 26)
    return false;
  d.Add(h, 26);
  if (std::fread(l, 1, 4, f) != 4)
    return false;
  d.Add(l, 4);
  // The first block is hashed with its length. Of the image resources not even the length is
  // hashed, since a metadata write may change both their size and their content.
  if (!HashBytes(f, Endian4P(l, 1), d) || std::fread(l, 1, 4, f) != 4 ||
      std::fseek(f, static_cast<long>(Endian4P(l, 1)), SEEK_CUR) != 0)
    return false;
  return HashRest(f, d);
}

// Compares COUNT bytes at two independent offsets, piece by piece; a failed seek or a short read
// counts as a difference.
bool SameRange(FILE* a, uint32_t aAt, FILE* b, uint32_t bAt, uint32_t count) {
  if (std::fseek(a, aAt, SEEK_SET) != 0 || std::fseek(b, bAt, SEEK_SET) != 0)
    return false;
  uint8_t x[kMDCopyPiece], y[kMDCopyPiece];
  while (count > 0) {
    const size_t n = std::min<size_t>(count, sizeof x);
    if (std::fread(x, 1, n, a) != n || std::fread(y, 1, n, b) != n || std::memcmp(x, y, n) != 0)
      return false;
    count -= static_cast<uint32_t>(n);
  }
  return true;
}

// Looks at all levels below the item but not at the item's own flags. A hidden blank that is
// marked deleted is no change, because it was hidden on reading and not removed by an edit.
bool SubtreeChanged(const _t_MetadataItem* item) {
  for (const _t_MetadataItem* c = item->child; c != nullptr; c = c->next)
    if ((c->flags & kMDModified) || ((c->flags & kMDDeleted) && !(c->flags & kMDHiddenBlank)) || SubtreeChanged(c))
      return true;
  return false;
}

// Whether a pool item is one the new file must give back as it was written:
// a value of a TIFF, EXIF, GPS or Interop directory (not one that locates
// other bytes, which move), an IPTC dataset, an XMP packet or a maker note.
bool ReadBackItem(const _t_MetadataItem* item) {
  static const char* const kSpaces[] = {"tiff", "exif", "gps", "interop", "iptc", kMDIptcEnvelopeNs, "xmp"};
  if (item->flags & kMDHiddenBlank)
    return false; // written back, and hidden again on reading
  bool known = false;
  for (const char* ns : kSpaces)
    known = known || MDEntrySame(item->ns, ns);
  if (!known || item->data == nullptr || item->length <= 0)
    return false;
  if (item->tag == 0x927C && MDEntrySame(item->ns, "exif"))
    return !SubtreeChanged(item); // a note packed again on purpose (a turn) is new
  // An item with children is not compared by its own bytes.
  if (item->child != nullptr)
    return false;
  if (MDEntrySame(item->ns, "tiff") || MDEntrySame(item->ns, "exif") || MDEntrySame(item->ns, "interop")) {
    static const uint16_t kLocating[] = {273, 288, 324, 330, 513, 0x02BC, 0x83BB, 0x8769, 0x8825, 0xA005};
    for (uint16_t tag : kLocating)
      if (item->tag == tag)
        return false;
  }
  if (item->type == kMDTypeAscii) {
    // The reader drops blank texts.
    bool blank = true;
    for (int32_t i = 0; i < item->length && blank; ++i)
      blank = item->data[i] == 0 || item->data[i] == ' ';
    return !blank;
  }
  return true;
}

// An item's namespace, tag and value, the value in little-endian order.
std::string ReadBackKey(const _t_MetadataItem* item) {
  // Relies on ReadBackItem having accepted the item, which ensures a namespace, a data pointer and
  // a positive length.
  std::string key = item->ns;
  key += '/';
  key += std::to_string(item->tag);
  key += '/';
  // Marks where the value begins, so that the byte swap below leaves the namespace and tag alone.
  const size_t at = key.size();
  key.append(reinterpret_cast<const char*>(item->data), static_cast<size_t>(item->length));
  size_t unit = 1;
  // The unit is the size of one number, not of one value: a rational is two four-byte numbers, and
  // each is swapped by itself.
  switch (item->type) {
  case kMDTypeShort:
  case 8: unit = 2; break;
  case kMDTypeLong:
  case 9:
  case kMDTypeRational:
  case kMDTypeSRational:
  case kMDTypeFloat:
  case kMDTypeOffset: unit = 4; break;
  case kMDTypeDouble: unit = 8; break;
  default: break;
  }
  // Lets a value match even if the new file has the other byte order: a big-endian short 00 06
  // becomes 06 00, the same key a little-endian item gives. Spare bytes at the end that do not
  // fill a unit stay in place.
  if (unit > 1 && (item->flags & kMDBigEndian))
    for (size_t i = at; i + unit <= key.size(); i += unit)
      std::reverse(key.begin() + static_cast<std::ptrdiff_t>(i), key.begin() + static_cast<std::ptrdiff_t>(i + unit));
  return key;
}

// A multiset keeps repeats, so if the pool holds the same dataset twice, the new file must hold it
// twice as well.
std::multiset<std::string> ReadBackKeys(_t_MetadataPool* pool) {
  std::multiset<std::string> keys;
  MDPropIter* iter = InitMDPropIter(pool);
  if (iter == nullptr)
    return keys;
  _t_MetadataItem* item;
  while (MDPropIterNext(iter, &item, 0) == kMDNoErr)
    if (ReadBackItem(item))
      keys.insert(ReadBackKey(item));
  DestroyMDPropIter(iter);
  return keys;
}

// The new file parses as the same type, reads back whole (every value,
// dataset, packet and maker note the written pool holds), and its image
// data equal the source's.
bool VerifyRewrite(const char* sourcePath, const char* newPath, int32_t type,
                   const std::vector<MDPixelMove>& moves, const Rewrites& rewrites, _t_MetadataPool* written) {
  _t_MetadataPool check;
  InitMDPool(&check);
  // Reading by path also checks the extension against the type, so the temporary name has to keep
  // the original's extension; MyAppendName sees to that.
  const int status = MDGetMetadataFromFilePath(newPath, &check);
  // Copied out now because the pool is destroyed before the type is compared.
  const int32_t parsedType = check.fileType;
  bool whole = status == kMDNoErr;
  if (whole && written != nullptr) {
    const std::multiset<std::string> want = ReadBackKeys(written), got = ReadBackKeys(&check);
    // Both sets are sorted, as std::includes requires. The new file may hold more than was wanted,
    // but each wanted key must occur at least as often.
    whole = std::includes(got.begin(), got.end(), want.begin(), want.end());
  }
  MDDestroyMetadata(&check);
  if (!whole)
    return false;
  // VQD and VUV count as one family here, so either may be read back for the other.
  const bool document = type == kMDFileVQD || type == kMDFileVUV;
  if (status != kMDNoErr || (parsedType != type && !(document && (parsedType == kMDFileVQD || parsedType == kMDFileVUV))))
    return false;
  FILE* a = std::fopen(sourcePath, "rb");
  FILE* b = std::fopen(newPath, "rb");
  bool same = a != nullptr && b != nullptr;
  if (same) {
    if (type == kMDFileTIFF) {
      // A TIFF's pixel data may land at new offsets, so each recorded move is compared from its
      // old place to its new one; the first mismatch ends the check.
      for (const MDPixelMove& m : moves)
        if (!(same = SameRange(a, m.oldOffset, b, m.newOffset, m.byteCount)))
          break;
    } else {
      Digest da, db;
      // A JPEG's write may drop zeros behind the picture (its one move).
      const long skip = type == kMDFileJPEG && moves.size() == 1 ? static_cast<long>(moves[0].oldOffset) : 0;
      const uint32_t count = type == kMDFileJPEG && moves.size() == 1 ? moves[0].byteCount : 0;
      // The known changes are applied to the source's digest only, while the new file is hashed as
      // it stands. Equal digests therefore mean that the image data differ by nothing but those
      // changes.
      same = (type == kMDFileJPEG ? JpegImageDigest(a, da, skip, count, rewrites) && JpegImageDigest(b, db)
                                  : VqdImageDigest(a, da) && VqdImageDigest(b, db)) &&
             da.Same(db);
    }
  }
  if (a != nullptr)
    std::fclose(a);
  if (b != nullptr)
    std::fclose(b);
  return same;
}

// Copies the original's extended attributes to the new file; false when one cannot be copied.
bool CopyAttributes(const char* path, int fd) {
  // No attributes, or a file system that cannot list them, counts as success: there is nothing to
  // copy.
  ssize_t size = listxattr(path, nullptr, 0);
  if (size <= 0)
    return true;
  std::vector<char> names(static_cast<size_t>(size));
  size = listxattr(path, names.data(), names.size());
  if (size <= 0)
    return size == 0;
  // The list is a run of zero-terminated names, so each step moves past one name and its
  // terminator.
  for (size_t at = 0; at < static_cast<size_t>(size);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    const ssize_t length = getxattr(path, name, nullptr, 0);
    if (length < 0)
      return false;
    // The extra byte keeps the size above zero for an empty attribute; getxattr with size zero
    // would only report the length.
    std::vector<char> value(static_cast<size_t>(length) + 1);
    const ssize_t got = getxattr(path, name, value.data(), value.size());
    if (got < 0 || fsetxattr(fd, name, value.data(), static_cast<size_t>(got), 0) != 0) {
      // Attributes the file system keeps for itself cannot be set by us.
      if (errno == EPERM || errno == ENOTSUP)
        continue;
      return false;
    }
  }
  return true;
}

// A new file beside `path`, created exclusively: its descriptor and name, or -1.
int CreateSibling(const std::string& path, mode_t mode, std::string* name) {
  // Tries up to 16 random names and retries only when a name is taken; other errors end it at
  // once. The file lies in the original's directory, so the later rename stays within one file
  // system.
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[16];
    // The suffix takes 13 characters and a terminator: photo.jpg becomes, say,
    // photo_JTMP0012abcd.jpg.
    std::snprintf(suffix, sizeof suffix, "_JTMP%08x", static_cast<unsigned>(random()));
    *name = MyAppendName(path, suffix);
    // O_EXCL makes the call fail rather than open a file that already exists. The file starts out
    // readable by its owner alone.
    const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // Sets the original's permission bits exactly, which the mode given to open could not do
      // because the umask is applied to it. The mask drops the file type bits of st_mode.
      if (fchmod(fd, mode & 07777) != 0) {
        ::close(fd);
        ::unlink(name->c_str());
        return -1;
      }
      return fd;
    }
    if (errno != EEXIST)
      return -1;
  }
  return -1;
}

// Writes a complete new file next to the original, verifies it and renames it over the original.
// Each step runs only while the status is still good, and the first error is the one returned.
int ApplyBody(_t_MetadataPool* pool, const char* path) {
  struct stat original;
  if (::stat(path, &original) != 0 || !S_ISREG(original.st_mode))
    return kMDNotFound;
  const int32_t target = MDUtilGetFileTypeFromFilename(path);
  int32_t word = 0;
  _t_ZQStmRec* stream = nullptr;
  int status = MDOpenStreamFromFilePath(path, &word, &stream);
  if (status != kMDNoErr)
    return status;
  _t_MetadataPool holding;
  InitMDPool(&holding);
  status = ConvertMDToFileType(pool, target, &holding);
  std::string temporary;
  int fd = -1;
  std::vector<MDPixelMove> moves;
  Rewrites rewrites;
  if (status == kMDNoErr) {
    fd = CreateSibling(path, original.st_mode, &temporary);
    if (fd < 0 || !CopyAttributes(path, fd))
      status = kMDCreateError;
  }
  if (status == kMDNoErr) {
    FILE* out = fdopen(fd, "wb");
    if (out == nullptr) {
      status = kMDCreateError;
    } else {
      // The stream now owns the descriptor and fclose will close it; without this reset it would
      // be closed a second time below.
      fd = -1;
      status = MDPutMetadataIntoFileCopyFile(stream, pool, out, &moves, &rewrites);
      // The order matters: fflush hands the buffered bytes to the system, fsync puts them on the
      // disk, and fclose comes last. Checking all three catches a full disk that shows up late.
      if (std::fflush(out) != 0 && status == kMDNoErr)
        status = kMDWriteError;
      if (status == kMDNoErr && fsync(fileno(out)) != 0)
        status = kMDWriteError;
      if (std::fclose(out) != 0 && status == kMDNoErr)
        status = kMDWriteError;
    }
  }
  // Still open only if copying the attributes or fdopen failed.
  if (fd >= 0)
    ::close(fd);
  MDDestroyMetadata(&holding);
  MDCloseStream(word, stream);
  // Runs after the output is closed, so it reads what a later reader of the file would get. The
  // moves and rewrites recorded by the copy tell it which differences to expect.
  if (status == kMDNoErr && !VerifyRewrite(path, temporary.c_str(), pool->fileType, moves, rewrites, pool))
    status = kMDWriteError;
  if (status == kMDNoErr && gBeforeReplaceHook != nullptr && gBeforeReplaceHook(temporary.c_str()) != 0)
    status = kMDWriteError;
  // The original's path is changed here and nowhere earlier, so a failure up to this point leaves
  // its content alone. The rename swaps the file in one step: other programs see either the old
  // file or the new one.
  if (status == kMDNoErr && std::rename(temporary.c_str(), path) != 0)
    status = kMDWriteError;
  if (status != kMDNoErr && !temporary.empty())
    ::unlink(temporary.c_str());
  return status;
}

} // namespace

// Reading --------------------------------------------------------------------------------

int MDGetMetadata(_t_ZQStmRec* stream, _t_MetadataPool* pool, const char* path) {
  // Remembered so that the stream can be handed back where the caller had it, whatever the readers
  // do.
  const long position = stream->procs->fTell(stream);
  if (position == -1) {
    MDDestroyMetadata(pool);
    return kMDIterEnd;
  }
  // Readers may raise; the guard turns that into kMDRaised, so the position is still restored and
  // the pool still cleaned up.
  int result = ZQGuard([&] { return MDGetMetadataZZ(stream, pool, path, position); },
                       [](int32_t, const char*) { return static_cast<int>(kMDRaised); });
  if (stream->procs->fSeek(stream, position, 0) != 0)
    result = kMDIterEnd;
  // Also covers a good read whose stream could not be put back: the caller gets a filled pool with
  // kMDNoErr or a destroyed one with an error.
  if (result != kMDNoErr)
    MDDestroyMetadata(pool);
  return result;
}

int MDGetMetadataFromFilePath(const char* path, _t_MetadataPool* pool) {
  pool->cache = nullptr;
  pool->root = nullptr;
  int32_t word = 0;
  _t_ZQStmRec* stream = nullptr;
  // Any failure to open is reported as kMDNotFound; by then the pool already has a null root and
  // cache.
  if (MDOpenStreamFromFilePath(path, &word, &stream) != kMDNoErr)
    return kMDNotFound;
  const int status = MDGetMetadata(stream, pool, path);
  // MDGetMetadata has already destroyed a failed pool, so MDDestroyMetadata must bear being called
  // twice on the same pool.
  if (status != kMDNoErr)
    MDDestroyMetadata(pool);
  // The items point into chunks the cache has read; it reads no more.
  if (pool->cache != nullptr)
    pool->cache->stream = nullptr;
  MDCloseStream(word, stream);
  return status;
}

// Changing a pool ------------------------------------------------------------------------

const char* MDGetSoftwareString() { return kSoftwareName; }
int MDGetIgnoreExifImageDescriptionFlag() { return 0; }

// Software is written only if there is a software string, and its status is dropped; the result is
// that of writing DateTime.
int UpdateMetadataForModify(_t_MetadataPool* pool) {
  if (MDGetSoftwareString()[0] != 0)
    PutMDProp(pool, "tiff", "Software", "ascii", MDGetSoftwareString(), 3);
  char now[32];
  MDGetDateTime(now);
  return PutMDProp(pool, "tiff", "DateTime", "ascii", now, 3);
}

// Removes the very items from which reading derives hasLayers, so the flag and the pool's content
// agree.
int MDUpdateForFlatten(_t_MetadataPool* pool) {
  pool->hasLayers = 0;
  DeleteMDProp(pool, "vq", "LayerState", nullptr, nullptr);
  DeleteMDProp(pool, "vq", "LayersGroup", nullptr, nullptr);
  DeleteMDProp(pool, "tiff", "TessalineLayers", nullptr, nullptr);
  return UpdateMetadataForModify(pool);
}

// Brings the metadata in line with a picture whose pixels have been turned. The thumbnails are
// turned first; then values tied to an axis are exchanged, and the orientation is reset.
int MDUpdateForRotate(_t_MetadataPool* pool, int rotation) {
  UpdateThumbnailsForRotate(pool, rotation);
  // Only these four swap the axes. A half turn or a plain mirroring keeps width and height, so it
  // skips the block.
  if (rotation == kMDRot90CW || rotation == kMDRot90CCW || rotation == kMDRotTransverse ||
      rotation == kMDRotTranspose) {
    std::swap(pool->width, pool->height);
    std::swap(pool->mcuWidth, pool->mcuHeight);
    static const char* const kPairs[][3] = {{"tiff", "ImageWidth", "ImageLength"},
                                            {"tiff", "XResolution", "YResolution"},
                                            {"tiff", "XPosition", "YPosition"},
                                            {"tiff", "FocalPlaneXResolution", "FocalPlaneYResolution"},
                                            {"exif", "PixelXDimension", "PixelYDimension"},
                                            {"exif", "FocalPlaneXResolution", "FocalPlaneYResolution"},
                                            {"interop", "Width", "Height"}};
    for (const auto& pair : kPairs) {
      _t_MetadataItem* a = Find(pool, pair[0], pair[1]);
      _t_MetadataItem* b = Find(pool, pair[0], pair[2]);
      // With only one of the two present there is nothing to exchange, and it is left as it is.
      if (a != nullptr && b != nullptr)
        SwapMDProps(a, b);
    }
    if (_t_MetadataItem* sub = Find(pool, "tiff", "YCbCrSubSampling")) {
      // Expects two single digits with one character between them, so "2 1" becomes "1 2".
      if (sub->text != nullptr && std::strlen(sub->text) >= 3) {
        const char swapped[4] = {sub->text[2], ' ', sub->text[0], 0};
        PutMDProp(pool, "tiff", "YCbCrSubSampling", "short", swapped, 2);
      }
    }
    if (_t_MetadataItem* jfif = Find(pool, "jfif", "Data")) {
      if (jfif->length > 8 && jfif->data != nullptr) {
        // The cache's bytes are the file's: edit a copy.
        auto* copy = static_cast<uint8_t*>(MDBasicMalloc(9));
        if (copy != nullptr) {
          std::memcpy(copy, jfif->data, 9);
          // Bytes 3 and 4 hold the horizontal density and bytes 5 and 6 the vertical one. Swapping
          // them pairwise keeps each number's byte order: 01 2C 00 96 (300 by 150) becomes 00 96
          // 01 2C.
          std::swap(copy[3], copy[5]);
          std::swap(copy[4], copy[6]);
          // These are the width and height of the JFIF thumbnail. Its pixels are not carried into
          // the nine-byte copy, so the sizes must be zero.
          copy[7] = copy[8] = 0;
          // Only bytes the item owns may be freed; otherwise they belong to the cache. The flag
          // set below makes the copy the item's own.
          if (jfif->flags & kMDOwnsData)
            MDBasicFree(jfif->data);
          jfif->data = copy;
          jfif->length = 9;
          jfif->flags |= kMDOwnsData | kMDModified;
        }
      }
    }
  }
  // The pixels now stand as they should be shown, so a remaining orientation would turn them
  // again. A picture without the tag does not gain one.
  if (Find(pool, "tiff", "Orientation") != nullptr)
    PutMDProp(pool, "tiff", "Orientation", "short", "1", 2);
  DeleteMDProp(pool, "vq", "Slices", nullptr, nullptr);
  DeleteMDProp(pool, "jpeg", "APP14", nullptr, "Tovik");
  return UpdateMetadataForModify(pool);
}

// Tells whether a caption is just a camera's default text. A prefix row also catches padding:
// "OLYMPUS DIGITAL CAMERA" has 22 characters, so a 25-byte caption that starts with it is bad. An
// exact row needs the same length. The text need not be zero-terminated, since LENGTH is checked
// before comparing.
int MDIsBadCaption(int32_t length, const char* text) {
  if (text == nullptr)
    return 0;
  // There is no row count: the walk stops at the first row with an empty text, so such a row has
  // to close the table.
  for (const IgnoredCaption* row = gIgnoredCaptionList; row->text[0] != 0; ++row) {
    const int32_t n = static_cast<int32_t>(std::strlen(row->text));
    if (row->kind == 0 && length >= n && std::memcmp(text, row->text, static_cast<size_t>(n)) == 0)
      return 1;
    if (row->kind == 1 && length == n && std::memcmp(text, row->text, static_cast<size_t>(n)) == 0)
      return 1;
  }
  return 0;
}

// Writing in place -----------------------------------------------------------------------

std::string MyAppendName(const std::string& path, const char* text) {
  // Puts the text before the extension, so the name keeps its type. A dot in a directory name does
  // not count: "/a.b/photo" with "_x" gives "/a.b/photo_x", while "/a.b/photo.jpg" gives
  // "/a.b/photo_x.jpg".
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return path + text;
  return path.substr(0, dot) + text + path.substr(dot);
}

void MDSetBeforeReplaceHook(int (*hook)(const char*)) { gBeforeReplaceHook = hook; }

int MDApplyMetadataToFile(_t_MetadataPool* pool, const char* path) {
  if (pool == nullptr || path == nullptr || path[0] == 0)
    return kMDBadArgument;
  // The file's blank texts go back as they were; readers still do not see them.
  MDShowHiddenBlanks(pool, true);
  // The guard keeps a raised error from leaving this function early, which would leave the blank
  // texts visible to readers.
  const int status = ZQGuard([&] { return ApplyBody(pool, path); },
                             [](int32_t, const char*) { return static_cast<int>(kMDRaised); });
  MDShowHiddenBlanks(pool, false);
  return status;
}

// ICC profiles ---------------------------------------------------------------------------

int MDGetICCProfileEx(_t_MetadataPool* pool, uint8_t** outBytes, int32_t* outLength, int32_t* outOwned) {
  *outBytes = nullptr;
  *outLength = 0;
  *outOwned = 0;
  // A JPEG's profile may be split over several APP2 markers, so it is joined in a new block that
  // the caller owns. Other profiles are handed out as a pointer into the pool.
  _t_MetadataItem* marker = Find(pool, "jpeg", "APP2", "ICC_PROFILE");
  if (marker == nullptr) {
    _t_MetadataItem* item = Find(pool, "tiff", "InterColorProfile");
    if (item == nullptr)
      item = Find(pool, "vq", "ICCProfile");
    if (item == nullptr)
      return kMDNotFound;
    *outBytes = item->data;
    *outLength = item->length;
    // The owned flag stays 0: the bytes belong to the pool, so the caller must not free them.
    return kMDNoErr;
  }
  if (marker->data == nullptr || marker->length < 16)
    return kMDBadFile;
  // Byte 15 holds the number of chunks and the profile's bytes start at 16, hence the minimum
  // length tested above.
  const int count = marker->data[15];
  std::vector<std::pair<const uint8_t*, int32_t>> chunks;
  int64_t total = 0;
  // Chunks are joined in list order. Deleted items between them are passed over, but any other
  // live item before the count is reached makes the profile bad.
  for (_t_MetadataItem* m = marker; m != nullptr && static_cast<int>(chunks.size()) < count; m = m->next) {
    if (m->flags & kMDDeleted)
      continue;
    if (!MDEntrySame(m->name, "APP2") || !MDEntrySame(m->text, "ICC_PROFILE"))
      return kMDBadFile;
    // The first live child holds the chunk's bytes without the header. A marker without one gives
    // its own bytes from 16 on.
    _t_MetadataItem* data = m->child;
    while (data != nullptr && (data->flags & kMDDeleted))
      data = data->next;
    if (data != nullptr)
      chunks.emplace_back(data->data, data->length);
    else if (m->data != nullptr && m->length >= 16)
      chunks.emplace_back(m->data + 16, m->length - 16);
    else
      return kMDBadFile;
    total += std::max(0, chunks.back().second);
  }
  // A count of 3 with only two markers fails here, as does a count of zero. The total is summed in
  // 64 bits so that it can be checked before it is narrowed for the caller.
  if (static_cast<int>(chunks.size()) < count || count == 0 || total > INT32_MAX)
    return kMDBadFile;
  // At least one byte is requested, since a zero-size request may return null and would look like
  // a lack of memory.
  auto* block = static_cast<uint8_t*>(MDBasicMalloc(static_cast<size_t>(total > 0 ? total : 1)));
  if (block == nullptr)
    return kMDNoMemory;
  uint8_t* at = block;
  for (const auto& [bytes, length] : chunks) {
    if (length > 0 && bytes != nullptr)
      std::memcpy(at, bytes, static_cast<size_t>(length));
    at += std::max(0, length);
  }
  *outBytes = block;
  *outLength = static_cast<int32_t>(total);
  *outOwned = 1;
  return kMDNoErr;
}

int MDDeleteEmbeddedICCProfile(_t_MetadataPool* pool) {
  _t_MetadataItem* marker = Find(pool, "jpeg", "APP2", "ICC_PROFILE");
  // Deletes all chunks, not just the first; one left behind would make MDGetICCProfileEx report a
  // bad file instead of no profile.
  for (; marker != nullptr;) {
    marker->flags |= kMDDeleted;
    _t_MetadataItem* next = nullptr;
    GetMDNextMatch(marker, "jpeg", "APP2", nullptr, "ICC_PROFILE", &next);
    marker = next;
  }
  DeleteMDProp(pool, "tiff", "InterColorProfile", nullptr, nullptr);
  DeleteMDProp(pool, "vq", "ICCProfile", nullptr, nullptr);
  return kMDNoErr;
}

// XMP container --------------------------------------------------------------------------

int MDAddXMPItem(_t_MetadataPool* pool) {
  _t_MetadataItem* container = nullptr;
  int status;
  switch (pool->fileType) {
  case kMDFileVQD:
    // The "0" only brings the container into being; the XMP data hang below it as a child item.
    status = PutMDProp(pool, "vq", "XMPMetadata", "undef", "0", 1);
    if (status == kMDNoErr)
      GetMDProp(pool, "vq", "XMPMetadata", nullptr, nullptr, &container);
    break;
  case kMDFileTIFF:
  case kMDFilePlugin:
    status = PutMDProp(pool, "tiff", "XMPMetadata", "byte", "0", 1);
    if (status == kMDNoErr)
      GetMDProp(pool, "tiff", "XMPMetadata", nullptr, nullptr, &container);
    break;
  case kMDFileJPEG:
    status = CreateMDBareJpegMarker(pool, "jpeg", "APP1", "undef", kMDXmpJpegIdentifier, &container);
    break;
  // Other types, VUV among them, get no container here.
  default: return kMDBadArgument;
  }
  if (status != kMDNoErr)
    return status;
  if (container == nullptr)
    return kMDNotFound;
  _t_MetadataItem* data = CreateMetadataItem("xmp", "XmpData", 0, 0, kMDTypeUndef, 0, nullptr);
  if (data == nullptr)
    return kMDNoMemory;
  // The new item goes to the front of the container's children, and any that were there follow it.
  data->next = container->child;
  container->child = data;
  container->flags |= kMDModified;
  return kMDNoErr;
}

// Dates ----------------------------------------------------------------------------------

std::string IPTCDateStringToXMPDateString(const char* text) {
  long year = 0, month = 0, day = 0;
  // The widths split a date without separators: "20240315" gives 2024, 3 and 15. A shorter text
  // such as "202403" yields only two numbers and so an empty result.
  if (text == nullptr || std::sscanf(text, "%4ld%2ld%2ld", &year, &month, &day) < 3)
    return std::string();
  XMP_DateTime date{};
  date.year = static_cast<int32_t>(year);
  date.month = static_cast<int32_t>(month);
  date.day = static_cast<int32_t>(day);
  std::string out;
  try {
    SXMPUtils::ConvertFromDate(date, &out);
  } catch (...) {
    return std::string();
  }
  return out;
}

std::string XMPDateToIPTCDateString(const XMP_DateTime& date) {
  char text[40];
  // The time of day and the zone are dropped: 5 March 2024 gives "20240305". Forty bytes hold even
  // three full-length negative numbers.
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  return text;
}

// Converts the time to the local zone, so the clock reading may change while the moment stays the
// same.
void convertXMPDateToCurrentTimeZone(XMP_DateTime* date) { SXMPUtils::ConvertToLocalTime(date); }
// Attaches the local zone and leaves the clock reading as it is.
void setXMPDateTimeZoneToCurrentTimeZone(XMP_DateTime* date) { SXMPUtils::SetTimeZone(date); }

// Library access ---------------------------------------------------------------------------

int32_t PtMDKitHandler::MDKit_GetFileTypeFromFilename(const char* name) { return MDUtilGetFileTypeFromFilename(name); }
int32_t PtMDKitHandler::MDKit_GetFileCategory(int32_t type) { return MDUtilGetFileCategory(type); }
void PtMDKitHandler::MDKit_DestroyMetadata(_t_MetadataPool* pool) { MDDestroyMetadata(pool); }
int PtMDKitHandler::MDKit_GetThumbnailEx(_t_MetadataPool* pool, const uint8_t** outBytes, int32_t* outLength,
                                         int32_t* outRotated, int32_t* outWidth, int32_t* outHeight) {
  return MDGetThumbnailEx(pool, outBytes, outLength, outRotated, outWidth, outHeight);
}
int PtMDKitHandler::MDKit_GetMetadataFromFilePath(const char* path, _t_MetadataPool* pool) {
  return MDGetMetadataFromFilePath(path, pool);
}

namespace VandelithMetaLib {

IPtApplication* gPtApp = nullptr;

void setPtApplication(IPtApplication* app) { gPtApp = app; }

// Has to succeed before the XMP toolkit is used. The namespace is registered after Initialize
// because the toolkit's tables must exist by then. A raised error is reported as false, like a
// failed start.
bool initialise() {
  try {
    if (!SXMPMeta::Initialize())
      return false;
    std::string prefix;
    SXMPMeta::RegisterNamespace(kMDGlsNamespace, "gls", &prefix);
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace VandelithMetaLib
