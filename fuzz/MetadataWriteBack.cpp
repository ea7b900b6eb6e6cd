// MetadataWriteBack.cpp - writes author, copyright and keywords into any bytes taken as a JPEG
// or TIFF file, through Fetchora's interchange and write in place and through the XMP
// library's file handlers, and reads each result back. A write may refuse the file; one that
// succeeds leaves a file that reads again, with its image data unchanged.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDInterchange.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStartup.h"
#include "platform/xmp/TXMPFiles.h"
#include "platform/xmp/XmpFileFormats.h"

namespace {

using plat::xmp::files::MemorySource;

std::string gFolder;

void RemoveFolder() {
  if (!gFolder.empty())
    rmdir(gFolder.c_str());
}

// A private folder for the files: in the temporary folder when one is set, else in memory
// where the system has that; removed at exit.
const std::string& Folder() {
  static const bool made = [] {
    const char* tmp = getenv("TMPDIR");
    const std::string base = tmp != nullptr && *tmp != 0 ? tmp : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string name = base + "/md-writeback-XXXXXX";
    if (mkdtemp(name.data()) == nullptr)
      return false;
    gFolder = name;
    std::atexit(RemoveFolder);
    return true;
  }();
  static const std::string none;
  return made ? gFolder : none;
}

bool Save(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> Load(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t piece[16384];
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, f)) > 0)
      bytes.insert(bytes.end(), piece, piece + n);
    std::fclose(f);
  }
  return bytes;
}

void Fail(const char* what) {
  std::fprintf(stderr, "metadata write-back: %s\n", what);
  std::abort();
}

// A JPEG's image data: every segment but APPn and COM in order, then everything from the scan.
bool JpegImage(const std::vector<uint8_t>& f, std::vector<uint8_t>& out) {
  if (f.size() < 2 || f[0] != 0xFF || f[1] != 0xD8)
    return false;
  size_t at = 2;
  for (;;) {
    if (at + 4 > f.size() || f[at] != 0xFF)
      return false;
    const size_t length = size_t{f[at + 2]} << 8 | f[at + 3];
    if (length < 2 || at + 2 + length > f.size())
      return false;
    const uint8_t code = f[at + 1];
    if (!(code == 0xFE || (code >= 0xE0 && code <= 0xEF)))
      out.insert(out.end(), f.begin() + at, f.begin() + at + 2 + length);
    if (code == 0xDA) {
      out.insert(out.end(), f.begin() + at + 2 + length, f.end());
      return true;
    }
    at += 2 + length;
  }
}

// Whether b holds a's image data; true when a's own cannot be told apart.
bool SameImage(bool jpeg, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const MemorySource sa(a.data(), a.size()), sb(b.data(), b.size());
  if (!jpeg)
    return !plat::xmp::files::SameTIFFImage(sa, sa) || plat::xmp::files::SameTIFFImage(sa, sb);
  std::vector<uint8_t> x, y;
  return !JpegImage(a, x) || (JpegImage(b, y) && x == y);
}

void Edit(SXMPMeta& xmp) {
  xmp.DeleteProperty(kXMP_NS_DC, "creator");
  xmp.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Fuzzed Author");
  xmp.SetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", "(c) Fuzzed Author");
  xmp.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "fuzzed-keyword");
}

// Fetchora's write; a refusal is not a finding.
void ThroughInterchange(const std::string& path, bool jpeg, const std::vector<uint8_t>& original) {
  _t_MetadataPool pool;
  InitMDPool(&pool);
  int status = MDGetMetadataFromFilePath(path.c_str(), &pool);
  if (status == 0) {
    try {
      MDInterchange interchange(&pool);
      SXMPMeta& xmp = interchange.getXMP();
      Edit(xmp);
      interchange.setXMP(xmp);
      status = MDApplyMetadataToFile(&pool, path.c_str());
    } catch (const std::logic_error&) {
      status = -1;
    } catch (const XMP_Error&) {
      status = -1;
    }
  }
  MDDestroyMetadata(&pool);
  const std::vector<uint8_t> written = Load(path);
  if (status != 0) {
    if (written != original)
      Fail("a refused write changed the file");
    return;
  }
  _t_MetadataPool again;
  InitMDPool(&again);
  if (MDGetMetadataFromFilePath(path.c_str(), &again) != 0)
    Fail("the interchange's write does not read back");
  MDDestroyMetadata(&again);
  if (!SameImage(jpeg, original, written))
    Fail("the interchange's write changed the image data");
}

// Kelvra's write through the file handlers.
void ThroughXmpFiles(const std::string& path, bool jpeg, const std::vector<uint8_t>& original) {
  bool written = false;
  try {
    TXMPFiles<std::string> files;
    if (files.OpenFile(path.c_str(), kXMPFilesUnknownFormat, kXMPFilesOpenForUpdate | kXMPFilesOpenUseHandler)) {
      SXMPMeta xmp;
      try {
        files.GetXMP(&xmp);
      } catch (const XMP_Error&) {
        xmp = SXMPMeta();
      }
      Edit(xmp);
      files.PutXMP(xmp);
      files.CloseFile();
      written = true;
    }
  } catch (const XMP_Error&) {
  }
  const std::vector<uint8_t> after = Load(path);
  if (!written) {
    if (after != original)
      Fail("a refused write changed the file");
    return;
  }
  try {
    TXMPFiles<std::string> files;
    SXMPMeta xmp;
    if (!files.OpenFile(path.c_str(), kXMPFilesUnknownFormat, kXMPFilesOpenForRead | kXMPFilesOpenUseHandler) ||
        !files.GetXMP(&xmp))
      Fail("the file handlers' write does not read back");
  } catch (const XMP_Error&) {
    Fail("the file handlers' write does not parse");
  }
  if (!SameImage(jpeg, original, after))
    Fail("the file handlers' write changed the image data");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    ZQZoneInitialize(PtZQHeapZone());
    ZQInitialize();
    return VandelithMetaLib::initialise() && TXMPFiles<std::string>::Initialize();
  }();
  if (!started || Folder().empty() || size < 4 || size > (1u << 20))
    return 0;
  const bool jpeg = data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
  const bool tiff = (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0);
  if (!jpeg && !tiff)
    return 0;
  const std::vector<uint8_t> original(data, data + size);
  const std::string path = Folder() + (jpeg ? "/file.jpg" : "/file.tif");
  if (Save(path, data, size))
    ThroughInterchange(path, jpeg, original);
  if (Save(path, data, size))
    ThroughXmpFiles(path, jpeg, original);
  unlink(path.c_str());
  return 0;
}
