//===- formats/handlers/pdf/FBPDFFormat.h - The PDF handler ---------------===//
//
// The handler of PDF documents and of vector-drawing files ("fn", "fnt")
// whose content is PDF: page counts, page renderings, the document's XMP
// and writing a changed packet back. All PDF work goes through the PDF
// engine (KobrelBinding.h), started lazily once on every thread that uses
// it; a thread where the start failed does not try again until
// ShutdownKobrel. Threads that used the handler call ShutdownKobrel before
// they end.
//
// Pages render at one pixel per unit of their space, except that a page
// whose longer side passes the size asked for (or kMaxRenderSide units) is
// drawn scaled down to that side: a thumbnail is drawn at thumbnail size,
// and a hostile page box never asks for more pixels than are shown. The
// record's imageWidth and imageHeight report the page at one pixel per
// unit (held to kMaxRenderSide with its shape). Drawing stops after 15 s
// on the main thread and at the halt flag elsewhere; a drawing the engine's
// limits stopped gives no pixels, and the file is not drawn again while it
// is unchanged (StoppedFiles.h).
//
// XMP is written through a fresh file renamed over the document (mode and
// extended attributes kept); encrypted documents are not written.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_PDF_FBPDFFORMAT_H
#define FORMATS_HANDLERS_PDF_FBPDFFORMAT_H

#include <memory>
#include <string>

#include "formats/handlers/FBFileFormat.h"

namespace Tarvo {
class CMemoryBlock;
} // namespace Tarvo

namespace Velmira {

/// A thread's engine state: -1 not started, 0 start failed, 1 ready.
using PDFInitStatus = int32_t;

class FBPDFFormat : public FBFileFormat {
public:
  static constexpr long kMaxRenderSide = 8192;

  static FBFileFormatPtr Instance();
  static void Initialize();
  /// Makes the engine ready for the calling thread.
  static bool InitializePDF();
  /// Stops the engine for the calling thread; nothing when it is not started.
  static void ShutdownKobrel();
  /// The calling thread's state.
  static PDFInitStatus ThreadStatus();

  static bool HasPDFSigature(const ZFileSpec& spec);
  bool IsPDFFile(const ZFileSpec& spec, PixelsPtr* thumbnail, TXMPMeta<std::string>* xmp);

  Tarvo::CString GetName() const override;
  bool CanGenerateDraftThumbnail() override { return false; }
  PixelsPtr ReadDraftThumbnail(const ZFileSpec&, ThumbnailMetaInfo&) override { return PixelsPtr(); }
  PixelsPtr ReadFile(const ZFileSpec& spec, long size, ThumbnailMetaInfo& info) override;
  bool FilterFile(const ZFileSpec& spec, unsigned long creator, unsigned long type,
                  const Tarvo::CString& extension) override;
  bool HasColorProfile() override { return true; }
  void GetColorProfile(ColorProfile&) override {}
  void GetRotateAbility(const ZFileSpec&, unsigned long, FormatRotate& answer) override { answer = 0; }
  int32_t DoLosslessRotate(const ZFileSpec&, unsigned long) override { return 0; }
  bool CanDoDirectXMPRead() override { return true; }
  bool CanDoDirectXMPWrite() override { return true; }
  int32_t DoDirectXMPRead(const ZFileSpec& spec, TXMPMeta<std::string>& xmp, bool& writable) override;
  int32_t DoDirectXMPWrite(ZFileSpec& spec, const TXMPMeta<std::string>& xmp, bool ignored) override;
  bool CanHandleMultiplePages() override { return true; }
  long PageCount(const ZFileSpec& spec) override;
  PixelsPtr RenderPage(const ZFileSpec& spec, long page, long size) override;
  /// The page with a zero-based index, its longer side at most size (when
  /// above 0).
  virtual PixelsPtr ReadFile(const ZFileSpec& spec, long size, long pageIndex);

private:
  FBPDFFormat();
  /// The page ReadFile; the page's own size (see above) goes to pageWidth
  /// and pageHeight when given.
  PixelsPtr RenderPageAtSize(const ZFileSpec& spec, long size, long pageIndex, long* pageWidth, long* pageHeight);
};

// Engine calls of the handler.
/// 0 when the engine gives none.
void* MyPDPathFromFileSpec(const ZFileSpec& spec, void** fileSystem);
void* MyPDOpenDocument(const ZFileSpec& spec);
long MyPDPageCount(const ZFileSpec& spec);
/// What a drawing found beside its pixels: the page at one pixel a unit
/// (held to kMaxRenderSide), and whether the engine's limits stopped it.
struct DrawnPage {
  long width = 0, height = 0;
  bool stopped = false;
};
/// The page drawn as padded 24-bit RGB rows, its longer side at most size
/// (when above 0) and kMaxRenderSide; null on failure. The caller owns the
/// block.
Tarvo::CMemoryBlock* DrawIntoMemoryMainProc(const ZFileSpec& spec, long* width, long* height, long* byteCount,
                                            long pageIndex, long size = 0, DrawnPage* drawnPage = nullptr);
int32_t MyPDGetXMPMetaData(const ZFileSpec& spec, TXMPMeta<std::string>& xmp, bool& writable);
/// 0 saved; -1 failed or nothing written.
int32_t MyPDSetXMPMetaData(ZFileSpec& spec, const TXMPMeta<std::string>& xmp);
bool PDFCancel(void* startTime);
void ZQTextToStdString(void* text, std::string& out);

/// Pixels of a 16.16 extent: |(w + 0x8000) >> 16|.
long FixedToPixels(int32_t extent);

namespace pdf_detail {
/// Replaces the 15 seconds of the main thread's drawing limit (tests).
void SetMainThreadDrawLimit(double seconds);
} // namespace pdf_detail

} // namespace Velmira

#endif
