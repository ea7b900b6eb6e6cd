//===- formats/handlers/eps/FBEPSFormat.h - The EPS handler ---------------===//
//
// Thumbnails and previews of encapsulated PostScript, PostScript and the
// PostScript-based files of the FN vector-drawing product. The file is
// recognised by its structuring comments (DSCReader.h) and drawn by
// Ghostscript in a child process (QRMClient.h) into an RGB raster of the
// size the handler chooses: the bounding box at one pixel per point, or,
// for files the image editor wrote (creator "Tessaline"), at the
// resolution their XMP packet states; a render size larger than the one
// requested is drawn fitted into the requested size, so the interpreter
// never makes more pixels than the caller shows. The raster goes into a
// ThumbPixels. FN files are handed to the
// interpreter as they are: without their maker's procedure sets most fail,
// and then yield nothing.
//
// Neither reads nor writes XMP for its callers and cannot rotate. Drawing
// stops at the interpreter's limits (processor, memory, the playback time
// limit): the file then gives no pixels, so that its icon is shown, and is
// not drawn again while it is unchanged (StoppedFiles.h). On worker threads
// drawing also stops when the program halts, leaving a white raster.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_EPS_FBEPSFORMAT_H
#define FORMATS_HANDLERS_EPS_FBEPSFORMAT_H

#include "formats/handlers/FBFileFormat.h"
#include "formats/pixels/ColorProfile.h"

namespace ZIB_T_MT {
class ZIBPositionableStream;
class CQRMPort;
} // namespace ZIB_T_MT

namespace Velmira {

class ThumbPixels;
using QRMPort = ZIB_T_MT::CQRMPort;

class FBEPSFormat : public FBFileFormat {
public:
  /// The largest raster drawn: 2^28 pixels (a full-size request of a
  /// hostile box would otherwise ask for any amount); larger ones fail.
  static constexpr uint64_t kMaxRenderPixels = uint64_t(1) << 28;

  static FBFileFormatPtr Instance();
  static void Initialize();
  static void Shutdown();

  static bool CanParse(const ZFileSpec& spec);
  /// Draws the file into thumbPixels; the render size goes to width and
  /// height (when given).
  static bool DoParse(const ZFileSpec& spec, ThumbPixels* thumbPixels, int32_t* width = nullptr,
                      int32_t* height = nullptr);
  /// An unlinked temporary file with one reference for the caller.
  static ZIB_T_MT::ZIBPositionableStream* CreateVMBackedZIBStream();
  static QRMPort* QRMNewDisplayListPort(ZIB_T_MT::ZIBPositionableStream* stream);
  static void DisposeDisplayListPort(QRMPort* port);
  /// Ports alive (tests).
  static size_t DisplayListPortCount();
  /// Plays the port's recording into a W × H raster and hands it to
  /// thumbPixels as three channel tiles: 0. A playback stopped by the halt
  /// leaves a white raster: -4. -2 when its limits stopped it and -1 when
  /// the interpreter refused the file (nothing set for either).
  static int32_t AddDisplayListLayer(ThumbPixels* thumbPixels, long width, long height, float left, float bottom,
                                  float right, float top, QRMPort* port);

  Tarvo::CString GetName() const override;
  bool CanGenerateDraftThumbnail() override { return false; }
  PixelsPtr ReadDraftThumbnail(const ZFileSpec&, ThumbnailMetaInfo&) override { return PixelsPtr(); }
  PixelsPtr ReadFile(const ZFileSpec& spec, long size, ThumbnailMetaInfo& info) override;
  bool FilterFile(const ZFileSpec& spec, unsigned long creator, unsigned long type,
                  const Tarvo::CString& extension) override;
  /// Of the last file this thread read.
  bool HasColorProfile() override;
  void GetColorProfile(ColorProfile& profile) override;
  void GetRotateAbility(const ZFileSpec&, unsigned long, FormatRotate& answer) override { answer = 0; }
  int32_t DoLosslessRotate(const ZFileSpec&, unsigned long) override { return 0; }
  bool CanDoDirectXMPRead() override { return false; }
  bool CanDoDirectXMPWrite() override { return false; }
  bool CanDoDirectXMPAppend() override { return false; }
  int32_t DoDirectXMPRead(const ZFileSpec&, TXMPMeta<std::string>&, bool&) override { return 0; }
  int32_t DoDirectXMPWrite(ZFileSpec&, const TXMPMeta<std::string>&, bool) override { return 0; }

private:
  FBEPSFormat();
};

/// Starts the interpreter once per process (finds Ghostscript); whether it
/// is started. Throws the bool false when a start step throws.
bool EnsureZqjStarted();
/// Pixels per inch from an XMP resolution ("300/1") and unit ("3":
/// centimetres); 0 without a value or a "/".
int32_t ParseResolution(const Tarvo::CString& value, const Tarvo::CString& unit);
/// The raster a render size is drawn at for a request of long side target
/// (below 1: any): fitted into target × target, never enlarged.
void FitRenderSize(int32_t width, int32_t height, int32_t target, int32_t& drawWidth, int32_t& drawHeight);
/// The render size of a box, at one pixel per point or at the XMP
/// resolution of an image-editor file (null packet: none).
void EPSRenderSize(float left, float bottom, float right, float top, const TXMPMeta<std::string>* xmp,
                   int32_t& width, int32_t& height);

} // namespace Velmira

#endif
