//===- formats/handlers/FBJPEGFormat.h - The JPEG format handler ----------===//
//
// The handler of JPEG files. Its draft is the thumbnail embedded in the
// file's EXIF data or image-editor resources, or else a reduced decode of
// an image above 256 pixels; its rendition comes from FBJPEGStream; image
// facts come from the header alone.
//
// A process-wide singleton shared by every reading thread. The colour
// profile of the last ReadFile is kept per thread, so HasColorProfile and
// GetColorProfile answer for the file that the calling thread read last.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_FBJPEGFORMAT_H
#define FORMATS_HANDLERS_FBJPEGFORMAT_H

#include "formats/handlers/FBFileFormat.h"

namespace Velmira {

class FBJPEGFormat : public FBFileFormat {
public:
  /// The singleton, made on first use from any thread.
  static FBFileFormatPtr Instance();
  /// Registers the singleton with the format registry.
  static void Initialize();

  ~FBJPEGFormat() override;
  Tarvo::CString GetName() const override;
  bool CanGenerateDraftThumbnail() override { return true; }
  PixelsPtr ReadDraftThumbnail(const ZFileSpec& spec, ThumbnailMetaInfo& info) override;
  /// Whether ReadDraftThumbnail would decode the file's image data: it
  /// embeds no thumbnail and is above 256 pixels on a side. Reads the
  /// file's header segments only.
  static bool DraftIsDecoded(const ZFileSpec& spec);
  PixelsPtr ReadFile(const ZFileSpec& spec, long size, ThumbnailMetaInfo& info) override;
  /// Size, profile name and bits from the header; the mode stays -1.
  bool GetExtraImageInfo(ZFileSpec& spec, unsigned long& width, unsigned long& height, Tarvo::CString& profileName,
                         ColorSpace& mode, long& bitsPerChannel, long& resolution) override;
  bool HasColorProfile() override;
  /// A null profile when the thread's last ReadFile found none.
  void GetColorProfile(ColorProfile& profile) override;
  void GetRotateAbility(const ZFileSpec&, unsigned long, FormatRotate&) override {}
  int32_t DoLosslessRotate(const ZFileSpec&, unsigned long) override { return 0; }

private:
  FBJPEGFormat();
};

} // namespace Velmira

#endif
