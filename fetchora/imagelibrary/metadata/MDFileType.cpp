// Metadata library: file types by extension and signature, the TIFF extension check, utilities.
#include "fetchora/imagelibrary/metadata/MDFileType.h"

#include <sys/xattr.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQStream.h"

// Runs parallel to MDSupportedFileTypes: entry i there is the type of extension i here, so both
// lists must change together. Entries stay lower case, because MDCheckFileExtension lowers only
// the path's extension and then compares exactly.
const char* const MDSupportedFileExtensions[kMDSupportedExtensionCount] = {
    "3g2", "3gp", "avi", "bmp", "gif", "jpe", "jpeg", "jpg", "mov", "mp3", "mp4", "mpe", "mpeg",
    "mpg", "vuv", "pdf", "png", "vqd", "tif", "tiff", "wav", "wma", "wmv", "smi", "smil"};

// Several extensions may share a type: "tif" and "tiff", entries 18 and 19, both give kMDFileTIFF.
const int32_t MDSupportedFileTypes[kMDSupportedExtensionCount] = {
    kMDFile3G2,  kMDFile3GP, kMDFileAVI,  kMDFileBMP, kMDFileGIF,  kMDFileJPEG, kMDFileJPEG,
    kMDFileJPEG, kMDFileMOV, kMDFileMP3,  kMDFileMP4, kMDFileMPEG, kMDFileMPEG, kMDFileMPEG,
    kMDFileVUV,  kMDFilePDF, kMDFilePNG,  kMDFileVQD, kMDFileTIFF, kMDFileTIFF, kMDFileWAV,
    kMDFileWMA,  kMDFileWMV, kMDFileSMIL, kMDFileSMIL};

// Indexed by the numeric file type, not by extension: entry 4 (JPEG) is 1, an image, and entry 21
// (SMIL) is 4, a presentation.
const int32_t MDSupportedFileCategories[22] = {0, 3, 1, 1, 1, 3, 2, 3, 1, 1, 1,
                                               1, 1, 2, 2, 3, 1, 3, 1, 3, 3, 4};

namespace {

// Where the platform layer keeps a file's 32 bytes of Finder information.
constexpr char kFinderInfoAttr[] = "user.com.apple.FinderInfo";

// Folds only A to Z, so the result does not depend on the locale, and every other byte passes
// through unchanged.
int Lower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

} // namespace

// Orders by lowered unsigned bytes and returns -1, 0 or 1. A string that is a prefix of the other
// sorts first, as its end compares as zero.
int stricmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int ca = Lower(static_cast<unsigned char>(*a));
    const int cb = Lower(static_cast<unsigned char>(*b));
    if (ca != cb)
      return ca < cb ? -1 : 1;
    if (ca == 0)
      return 0;
  }
}

int32_t MDUtilGetFileTypeFromFilename(const char* name) {
  if (name == nullptr)
    return kMDFileUnknown;
  const char* dot = std::strrchr(name, '.');
  // A name without a dot is taken as the extension itself, so "jpg" alone gives kMDFileJPEG.
  const char* ext = dot != nullptr ? dot + 1 : name;
  for (int i = 0; i < kMDSupportedExtensionCount; ++i)
    if (stricmp(ext, MDSupportedFileExtensions[i]) == 0)
      return MDSupportedFileTypes[i];
  return kMDFileUnknown;
}

int32_t MDUtilGetFileTypeFromContent(const uint8_t* b) {
  // The length is passed explicitly because some signatures contain zero bytes, which would end a
  // string comparison early.
  auto is = [b](int at, const char* sig, int n) { return std::memcmp(b + at, sig, n) == 0; };
  if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] >= 0xC0)
    return kMDFileJPEG;
  if (is(0, "II\x2A\x00", 4) || is(0, "MM\x00\x2A", 4))
    return kMDFileTIFF;
  if (is(0, "\x89PNG\r\n\x1A\n", 8))
    return kMDFilePNG;
  if (is(0, "8BVQ\x00\x01", 6))
    return kMDFileVQD;
  if (is(0, "%PDF", 4))
    return kMDFilePDF;
  if (is(0, "GIF8", 4))
    return kMDFileGIF;
  // RIFF is a shared container: its first four bytes say nothing about the content, which the form
  // type at offset 8 tells.
  if (is(0, "RIFF", 4)) {
    if (is(8, "AVI ", 4))
      return kMDFileAVI;
    if (is(8, "WAVE", 4))
      return kMDFileWAV;
    return kMDFileUnknown;
  }
  if (is(0, "ID3\x03", 4))
    return kMDFileMP3;
  if (is(0, "BM", 2))
    return kMDFileBMP;
  // A QuickTime file starts with an atom: four bytes of size, then the type, hence the comparison
  // at offset 4.
  for (const char* atom : {"pnot", "mdat", "moov", "skip", "free"})
    if (is(4, atom, 4))
      return kMDFileMOV;
  if (is(0, "\x00\x00\x01\xBA", 4))
    return kMDFileMPEG;
  if (is(0, "\x30\x26\xB2\x75", 4))
    return kMDFileWMV;
  return kMDFileUnknown;
}

int32_t MDUtilGetFileCategory(int32_t type) {
  return type >= 0 && type <= 21 ? MDSupportedFileCategories[type] : kMDCategoryNone;
}

int32_t MDGetFileType(_t_ZQStmRec* stream) {
  const long position = stream->procs->fTell(stream);
  if (position == -1)
    return kMDFileUnknown;
  uint8_t head[16];
  // A file with fewer than 16 bytes left is unknown, even if a shorter signature would fit.
  if (stream->procs->fRead(head, 1, 16, stream) < 16)
    return kMDFileUnknown;
  if (stream->procs->fSeek(stream, position, 0) != 0)
    return kMDFileUnknown;
  return MDUtilGetFileTypeFromContent(head);
}

// Only TIFF content is checked. A path without an extension passes; otherwise the extension is
// tried first and the Finder type second.
int MDCheckFileExtension(int32_t type, const char* path) {
  if (type != kMDFileTIFF || path == nullptr)
    return 0;
  const size_t length = std::strlen(path);
  size_t dot = length;
  for (size_t i = length; i-- > 0;) {
    if (path[i] == '.') {
      dot = i;
      break;
    }
  }
  if (dot == length || dot + 1 == length)
    return 0;
  char ext[8] = {};
  // At most seven characters fit with the closing zero. A longer extension leaves ext empty, which
  // matches no entry.
  if (length - dot - 1 <= 7)
    for (size_t i = dot + 1, j = 0; i < length; ++i, ++j)
      ext[j] = static_cast<char>(Lower(path[i]));
  for (int i = 0; i < kMDSupportedExtensionCount; ++i)
    if (MDSupportedFileTypes[i] == kMDFileTIFF &&
        std::strcmp(ext, MDSupportedFileExtensions[i]) == 0)
      return 0;
  uint8_t finderInfo[32];
  // Stays blank when the attribute is missing or shorter than four bytes, so such a file counts as
  // foreign.
  char fileType[4] = {' ', ' ', ' ', ' '};
  if (getxattr(path, kFinderInfoAttr, finderInfo, sizeof finderInfo) >= 4)
    std::memcpy(fileType, finderInfo, 4);
  return std::memcmp(fileType, "TIFF", 4) == 0 ? 0 : kMDForeignTiff;
}

int32_t MDGetFileSize(_t_ZQStmRec* stream) {
  int32_t length = 0;
  // Errors raised by the stream procedures are swallowed here, which leaves the length at 0.
  ZQGuard(
      [&] {
        const long position = stream->procs->fTell(stream);
        if (position == -1 || stream->procs->fSeek(stream, 0, 2) != 0)
          return;
        const long end = stream->procs->fTell(stream);
        if (end == -1)
          return;
        stream->procs->fSeek(stream, position, 0);
        // The result is capped: a 3 GB file reports 2147483647.
        length = end > INT32_MAX ? INT32_MAX : static_cast<int32_t>(end);
      },
      [](int32_t, const char*) {});
  return length;
}

char* MDGetDateTime(char* buffer) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  // Exactly 19 characters are copied, the length of "2004:05:06 07:08:09", and the zero takes the
  // twentieth byte.
  std::memcpy(buffer, text, 19);
  buffer[19] = '\0';
  return buffer;
}

char* CopyOf(const char* text) {
  if (text == nullptr)
    return nullptr;
  return CopyOfAddNul(reinterpret_cast<const uint8_t*>(text),
                      static_cast<int64_t>(std::strlen(text)));
}

// The bytes need no terminator of their own, and a length of 0 gives an empty string rather than
// null. The copy comes from MDBasicMalloc, so the caller owns it and releases it with MDBasicFree.
char* CopyOfAddNul(const uint8_t* bytes, int64_t length) {
  if (bytes == nullptr || length < 0)
    return nullptr;
  auto* copy = static_cast<char*>(MDBasicMalloc(static_cast<size_t>(length) + 1));
  if (copy == nullptr)
    return nullptr;
  std::memcpy(copy, bytes, static_cast<size_t>(length));
  copy[length] = '\0';
  return copy;
}
