//===- formats/handlers/TessalineLibFormat.h - Editor documents and TIFF --===//
//
// The handler of the image editor's documents (VQD, VQB, HXE) and of TIFF
// files, read through our document library (KSQLibrary.h) by way of its
// client classes (TovikKSQ.h). It gives:
// - a draft from data in the file (the document's resource thumbnail, the
//   EXIF thumbnail of a TIFF), without the library;
// - a rendition at a requested size, reduced while rows are decoded and
//   walked in full-width bands, with the image's size, depth, colour mode,
//   resolution, profile description and XMP;
// - extra image information without rendering; the document's XMP.
//
// All library work is serialised by one recursive library lock; the
// library starts once (a once-guard), also lazily. The profile of the last
// read is kept per thread, so a read on one thread never reports another
// thread's profile.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_TESSALINELIBFORMAT_H
#define FORMATS_HANDLERS_TESSALINELIBFORMAT_H

#include <memory>

#include "formats/handlers/FBFileFormat.h"

namespace TovikKSQ {
class Pixels;
} // namespace TovikKSQ

namespace Velmira {

class TessalineLibFormatImp;

class TessalineLibFormat : public FBFileFormat {
public:
  static FBFileFormatPtr Instance();
  /// Registers the handler with the registry.
  static void Initialize();
  /// Starts the library (once).
  static void Startup();
  static void Shutdown();
  /// Has the library pick up new working spaces.
  static bool UpdateKSQColorDefaults();

  ~TessalineLibFormat() override;
  Tarvo::CString GetName() const override;
  bool CanGenerateDraftThumbnail() override { return true; }
  PixelsPtr ReadDraftThumbnail(const ZFileSpec& spec, ThumbnailMetaInfo& info) override;
  PixelsPtr ReadFile(const ZFileSpec& spec, long size, ThumbnailMetaInfo& info) override;
  bool GetExtraImageInfo(ZFileSpec& spec, unsigned long& width, unsigned long& height,
                         Tarvo::CString& profileName, ColorSpace& mode, long& bitsPerChannel,
                         long& resolution) override;
  bool HasColorProfile() override;
  void GetColorProfile(ColorProfile& profile) override;
  void GetRotateAbility(const ZFileSpec&, unsigned long, FormatRotate&) override {}
  int32_t DoLosslessRotate(const ZFileSpec&, unsigned long) override { return 0; }
  bool CanDoDirectXMPRead() override { return false; }
  bool CanDoDirectXMPWrite() override { return false; }
  bool CanDoDirectXMPAppend() override { return false; }
  int32_t DoDirectXMPRead(const ZFileSpec& spec, TXMPMeta<std::string>& xmp, bool& found) override;
  int32_t DoDirectXMPWrite(ZFileSpec&, const TXMPMeta<std::string>&, bool) override { return 0; }

  /// Band height of the rendering walk for an image width.
  static long BandHeight(long long width);

private:
  TessalineLibFormat();
  std::unique_ptr<TessalineLibFormatImp> fImp;
};

} // namespace Velmira

#endif
