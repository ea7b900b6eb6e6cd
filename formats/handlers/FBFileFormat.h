//===- formats/handlers/FBFileFormat.h - The format handler interface -----===//
//
// Every kind of file the format layer reads is served by one handler, an
// object of a class derived from FBFileFormat. A handler says which files
// it accepts (by four-character type and creator codes and by extension),
// produces a draft thumbnail and a rendition at a requested size, reports
// image facts in a ThumbnailMetaInfo, and answers questions about colour
// profiles, rotation, direct XMP access and pages.
//
// Four-character codes hold the first character in the high byte; four
// blanks (0x20202020) stored in a handler is the wildcard.
//
// A handler's reads run under the read budget that the registry's read
// calls open (FBFormatReader.h, platform/budget/ReadBudget.h): on its
// thread plat::budget::Current() is the request, whose size the handler
// decodes at, and the budget's limits hold where the handler allocates.
//
// Handlers are shared by every reading thread. Their lists are filled by
// the constructor (or while a plug-in registers its format during
// start-up) and only read afterwards, so the base class needs no lock.
// The null and unknown handlers are process-wide singletons; Instance() is
// safe from any thread.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_FBFILEFORMAT_H
#define FORMATS_HANDLERS_FBFILEFORMAT_H

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/ZFileSpec.h"
#include "formats/pixels/Pixels.h"
#include "framework/files/CFileType.h"
#include "framework/text/CString.h"
#include "platform/xmp/TXMPMeta.h"

namespace Tarvo {
class CVolEntry;
} // namespace Tarvo

namespace Velmira {

class ColorProfile;

/// Four characters as a code, the first in the high byte.
constexpr uint32_t FourCharCode(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

/// The wildcard of stored type and creator codes.
constexpr uint32_t kWildcardCode = 0x20202020;

/// What a reading call reports besides the pixels. The caller owns it.
struct ThumbnailMetaInfo {
  bool wantMetadata = true;
  int16_t orientation = 0;     // EXIF 1 to 8; 0 unknown
  int32_t imageWidth = 0;      // of the whole image, not of the pixels returned
  int32_t imageHeight = 0;
  int32_t backgroundColor = -1; // -1: none
  int32_t rawValue = 0;
  int32_t bitsPerChannel = 0;
  int32_t resolution = 0; // pixels per inch, rounded
  TXMPMeta<std::string> xmp;
  int32_t metadataState = 0; // 0 nothing, 1 basic facts made, 2 the file's own packet
  bool rawFlagA = false;
  bool rawFlagB = false;
  int32_t colorMode = kColorSpaceNone;
  Tarvo::CString rawDigestA;
  Tarvo::CString rawDigestB;
  Tarvo::CString profileName;
  Tarvo::CString rawText;
};

/// The answer of GetRotateAbility; 2 means lossless rotation is possible.
using FormatRotate = int32_t;

/// The raw converter's verdict for a file.
enum RawSupportType : int32_t {
  kRawNone = 0,
  kRawFile = 1,
  kRawJPEG = 2,
  kRawTIFF = 3,
  kRawRejected = 4,
};

/// One file of a bulk raw operation. A copy takes only the file: its
/// results start empty, so two records never share the buffer.
struct FBBulkInfo {
  explicit FBBulkInfo(const std::unique_ptr<Tarvo::CVolEntry>& entry);
  FBBulkInfo(const FBBulkInfo& other);
  FBBulkInfo& operator=(const FBBulkInfo&) = delete;
  ~FBBulkInfo();

  ZFileSpec spec;
  bool resultFlags[5] = {};
  void* resultData = nullptr; // owned; framework allocator
  int32_t resultValue = 0;
};

class FBFileFormat {
public:
  using CreatorType = std::pair<unsigned long, unsigned long>; // creator, type

  FBFileFormat() = default;
  FBFileFormat(const FBFileFormat&) = delete;
  FBFileFormat& operator=(const FBFileFormat&) = delete;

  // Virtual operations, in their fixed order.
  virtual ~FBFileFormat();
  virtual Tarvo::CString GetName() const = 0;
  virtual bool CanGenerateDraftThumbnail() = 0;
  virtual PixelsPtr ReadDraftThumbnail(const ZFileSpec& spec, ThumbnailMetaInfo& info) = 0;
  virtual PixelsPtr ReadFile(const ZFileSpec& spec, long size, ThumbnailMetaInfo& info) = 0;
  /// Sets 0 × 0, no name, RGB, 8 bits and 72 pixels per inch; false.
  virtual bool GetExtraImageInfo(ZFileSpec& spec, unsigned long& width, unsigned long& height,
                                 Tarvo::CString& profileName, ColorSpace& mode, long& bitsPerChannel,
                                 long& resolution);
  virtual bool CanTryToOpenFile(unsigned long creator, unsigned long type, const Tarvo::CString& extension);
  virtual bool FilterFile(const ZFileSpec& spec, unsigned long creator, unsigned long type,
                          const Tarvo::CString& extension);
  virtual Tarvo::CFileType GetReadType();
  virtual Tarvo::CFileType GetWriteType();
  /// For the file last read by ReadFile.
  virtual bool HasColorProfile();
  virtual void GetColorProfile(ColorProfile& profile);
  virtual void GetRotateAbility(const ZFileSpec& spec, unsigned long orientation, FormatRotate& answer);
  virtual int32_t DoLosslessRotate(const ZFileSpec& spec, unsigned long orientation);
  virtual bool CanDoDirectXMPRead();
  virtual bool CanDoDirectXMPWrite();
  virtual bool CanDoDirectXMPAppend();
  virtual int32_t DoDirectXMPRead(const ZFileSpec& spec, TXMPMeta<std::string>& xmp, bool& found);
  virtual int32_t DoDirectXMPWrite(ZFileSpec& spec, const TXMPMeta<std::string>& xmp, bool flag);
  virtual bool CanHandleMultiplePages();
  virtual long PageCount(const ZFileSpec& spec);
  /// A page below 1 is ReadFile with a fresh record; others are empty.
  virtual PixelsPtr RenderPage(const ZFileSpec& spec, long page, long size);
  virtual void LoadIfPersistent();
  virtual void UnloadIfPersistent();

  // Lists (filled during start-up only)
  void AddType(unsigned long type) { types.push_back(uint32_t(type)); }
  void AddCreatorTypePair(std::pair<unsigned long, unsigned long> creatorAndType) {
    creatorTypePairs.emplace_back(creatorAndType);
  }
  /// Appends a copy trimmed of blanks at both ends and lower-cased.
  void AddExtension(const Tarvo::CString& extension);
  /// Adds the words of a comma- or blank-separated list (words of one to
  /// four characters; a longer word gives its first four). Null adds nothing.
  void SetExtensionsString(const char* list);

  // Queries
  /// The extension, lower-cased (not trimmed), equals a stored one.
  bool AcceptExtension(const Tarvo::CString& extension) const;
  /// The first stored extension, or empty.
  void GetExtension(Tarvo::CString& out) const;
  Tarvo::CFileType GetFileType() const;

  int32_t GetPriority() const { return priority; }
  void SetPriority(int32_t value) { priority = value; }
  const std::vector<uint32_t>& GetTypes() const { return types; }
  const std::vector<std::pair<uint32_t, uint32_t>>& GetCreatorTypePairs() const { return creatorTypePairs; }
  const std::vector<Tarvo::CString>& GetExtensions() const { return extensions; }

protected:
  int32_t priority = 0;
  std::vector<uint32_t> types;
  std::vector<std::pair<uint32_t, uint32_t>> creatorTypePairs; // creator, type
  std::vector<Tarvo::CString> extensions;
};

using FBFileFormatPtr = boost::shared_ptr<FBFileFormat>;

/// A file that has no image of its own: a folder, a cache file, a text.
class FBNullFileFormat : public FBFileFormat {
public:
  static FBFileFormatPtr Instance();

  Tarvo::CString GetName() const override { return Tarvo::CString(); }
  bool CanGenerateDraftThumbnail() override { return true; }
  PixelsPtr ReadDraftThumbnail(const ZFileSpec&, ThumbnailMetaInfo&) override { return PixelsPtr(); }
  PixelsPtr ReadFile(const ZFileSpec&, long, ThumbnailMetaInfo&) override { return PixelsPtr(); }
  bool CanDoDirectXMPRead() override { return true; }
  virtual void ExtractImageMetaData(const ZFileSpec&, TXMPMeta<std::string>&) {}
};

/// A file no handler accepts.
class FBUnknownFileFormat : public FBFileFormat {
public:
  static FBFileFormatPtr Instance();

  Tarvo::CString GetName() const override { return Tarvo::CString(); }
  bool CanGenerateDraftThumbnail() override { return false; }
  PixelsPtr ReadDraftThumbnail(const ZFileSpec&, ThumbnailMetaInfo&) override { return PixelsPtr(); }
  PixelsPtr ReadFile(const ZFileSpec&, long, ThumbnailMetaInfo&) override { return PixelsPtr(); }
  virtual void ExtractImageMetaData(const ZFileSpec&, TXMPMeta<std::string>&) {}
};

} // namespace Velmira

#endif
