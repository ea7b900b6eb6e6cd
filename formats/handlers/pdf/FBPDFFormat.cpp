//===- formats/handlers/pdf/FBPDFFormat.cpp - The PDF handler -------------===//

#include "formats/handlers/pdf/FBPDFFormat.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "common/GlobalHaltSignal.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/FormatEngines.h"
#include "formats/handlers/StoppedFiles.h"
#include "formats/handlers/XMPExtraction.h"
#include "formats/handlers/pdf/KobrelBinding.h"
#include "formats/pixels/VLMInitParams.h"
#include "framework/files/CContainer.h"
#include "framework/support/CBlock.h"
#include "framework/support/CException.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/SystemProbes.h"

using kobrel::FixedMatrix;
using kobrel::FixedRect;

namespace Velmira {

namespace {

// Draws PDF pages into four-channel pixels, counts pages and reads and writes XMP packets through
// numbered entries of the Kobrel engine's tables. Each thread starts the engine for itself through
// InitializePDF before the handler's engine work, and keeps the outcome in a thread-local flag.
// The MyPD functions and DrawIntoMemoryMainProc open a document, work on it and close it again on
// failure too, turning engine errors into plain results; the handler's methods around them catch
// what still gets through. Files that the engine's limits stopped are noted in StoppedFiles, and
// RenderPageAtSize does not draw them again.
Tarvo::CMutex sPDFInitMutex;
JP2KMemFuncsEx* sJPEG2KHooks = nullptr; // made once, kept
// -1 before a start was tried on this thread, 0 while it runs or after it failed, 1 when the
// engine is started.
thread_local PDFInitStatus pdfInitFlag = -1;
// In seconds. PDFCancel applies it on the main thread; other threads follow the halt signal
// instead.
std::atomic<double> gMainThreadDrawLimit{15.0};

bool IsFNExtension(const ZFileSpec& spec) {
  Tarvo::CString extension = spec.GetExtension();
  std::string text = extension.UTF8String();
  // Folds ASCII letters by hand, so the result does not depend on the locale.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return text == "fn" || text == "fnt";
}

std::string FullPathUTF8(const ZFileSpec& spec, bool withName, bool unused) {
  Tarvo::CString path;
  if (spec.GetFullPath(path, withName, unused, false) != 0)
    return std::string();
  return path.UTF8String();
}

/// Closes a document through the engine, swallowing its errors.
void CloseDocument(void* document) {
  if (document == nullptr)
    return;
  try {
    // Engine errors end here, so cleanup paths can call this while they handle another failure.
    KobrelCall<void>(kPDModelHFT, 71, document);
  } catch (const _miExceptionInfo&) {
  }
}

} // namespace

namespace pdf_detail {
void SetMainThreadDrawLimit(double seconds) { gMainThreadDrawLimit = seconds; }
} // namespace pdf_detail

// Rounds a 16.16 fixed-point extent to whole pixels and drops its sign. 612.5 is 40140800; adding
// 0x8000 gives 40173568, and the shift gives 613. The sum is made in 64 bits because it could
// overflow near the largest int32_t.
long FixedToPixels(int32_t extent) {
  const long rounded = long((int64_t(extent) + 0x8000) >> 16);
  return rounded < 0 ? -rounded : rounded;
}

// --- The handler --------------------------------------------------------------------------

FBPDFFormat::FBPDFFormat() {
  priority = 0;
  AddType(FourCharCode("PDF "));
  AddExtension("PDF");
  AddExtension("PDP");
  AddExtension("FN");
  AddExtension("FNT");
}

FBFileFormatPtr FBPDFFormat::Instance() {
  // The instance is built on first use and shared, so the manager and direct callers work with the
  // same handler.
  static const FBFileFormatPtr sInstance(new FBPDFFormat);
  return sInstance;
}

void FBPDFFormat::Initialize() { FileFormatManager::Instance()->AddFormat(Instance()); }

Tarvo::CString FBPDFFormat::GetName() const {
  return Tarvo::CString("$$$/Kelvra/FileKind/PDF=PDF document").ConvertZString();
}

PDFInitStatus FBPDFFormat::ThreadStatus() { return pdfInitFlag; }

bool FBPDFFormat::InitializePDF() {
  if (pdfInitFlag == 1)
    return true;
  // A failed start is final for this thread: ShutdownKobrel resets the flag from 1 alone, so later
  // calls return here at once.
  if (pdfInitFlag == 0)
    return false;
  // Set before the work, so that a nested call on this thread, or an exception on the way, reads
  // as not started.
  pdfInitFlag = 0;
  try {
    InitializeTyphal();
    InitializeQRMLib();
    if (GetFormatEngineProcs().InitializeTovikRasterExpress)
      GetFormatEngineProcs().InitializeTovikRasterExpress();
  } catch (...) {
    // The engines these stand for are not needed by the PDF engine.
  }
  // The flag belongs to the thread and needs no lock. The lock is for the shared hooks and keeps
  // threads from starting or ending the engine at the same time.
  Tarvo::CMutexLocker lock(sPDFInitMutex);
  // The first thread to get here makes the hooks for the whole process. If the allocation fails
  // the pointer stays null and the next starting thread tries again.
  if (sJPEG2KHooks == nullptr) {
    sJPEG2KHooks = static_cast<JP2KMemFuncsEx*>(std::calloc(1, sizeof(JP2KMemFuncsEx)));
    if (sJPEG2KHooks != nullptr)
      InitJPEG2KClientCode(sJPEG2KHooks);
  }
  kobrel::StartRecord start{};
  start.size = sizeof(start);
  kobrel::StartData data{gVLMParamsPtr ? reinterpret_cast<void*>(gVLMParamsPtr->libraryServices) : nullptr, 0};
  if (KobrelInitAndLoadFriendsHFT(&start, &data) == 0)
    pdfInitFlag = 1;
  return pdfInitFlag == 1;
}

void FBPDFFormat::ShutdownKobrel() {
  Tarvo::CMutexLocker lock(sPDFInitMutex);
  // Ends the engine for the calling thread alone, so each thread that started it has to call this
  // itself. Back at -1, the thread may start it again.
  if (pdfInitFlag == 1) {
    KobrelTermAndUnloadFriendsHFT();
    pdfInitFlag = -1;
  }
}

bool FBPDFFormat::FilterFile(const ZFileSpec& spec, unsigned long creator, unsigned long type,
                             const Tarvo::CString& extension) {
  if (!CanTryToOpenFile(creator, type, extension))
    return false;
  std::string text = extension.UTF8String();
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  // These extensions do not promise PDF content, so the file's first bytes decide. Files accepted
  // under other extensions or types are not opened here.
  if (text == "fnt" || text == "fn")
    return HasPDFSigature(spec);
  return true;
}

bool FBPDFFormat::HasPDFSigature(const ZFileSpec& spec) {
  const std::string path = FullPathUTF8(spec, true, true);
  if (path.empty())
    return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return false;
  unsigned char header[32];
  const size_t n = std::fread(header, 1, sizeof header, file);
  std::fclose(file);
  // A full 32 bytes must be read, so a shorter file is refused even when it begins with the
  // signature.
  return n == sizeof header && std::memcmp(header, "%PDF-", 5) == 0;
}

// Answers true whenever it returns; what callers gain is the packet and, for a placeholder file,
// the thumbnail stored in that packet. Either pointer may be null when it is not wanted.
bool FBPDFFormat::IsPDFFile(const ZFileSpec& spec, PixelsPtr* thumbnail, TXMPMeta<std::string>* xmp) {
  TXMPMeta<std::string> packet;
  const int32_t result = ExtractXMPFromFile(this, spec, packet, true);
  // An aborted extraction leaves by exception, so that it is not taken for a file without
  // metadata.
  if (result == kXMPAborted)
    throw Tarvo::CAbort(true, false);
  if (result == kXMPReadOnly || result == kXMPWritable) {
    if (xmp != nullptr)
      *xmp = packet;
    if (thumbnail != nullptr && PlaceholderFNFile(spec, packet))
      *thumbnail = GrabXMPThumbnail(packet);
  }
  return true;
}

PixelsPtr FBPDFFormat::ReadFile(const ZFileSpec& spec, long size, ThumbnailMetaInfo& info) {
  // A placeholder file's page does not show the drawing, so the thumbnail in its packet is
  // preferred. Without one the page is drawn as for any PDF.
  if (IsFNExtension(spec)) {
    PixelsPtr thumbnail;
    IsPDFFile(spec, &thumbnail, &info.xmp);
    // Set even when no thumbnail was found; a page drawn below changes it to 1.
    info.metadataState = 2;
    if (thumbnail)
      return thumbnail;
  }
  long pageWidth = 0, pageHeight = 0;
  PixelsPtr pixels = RenderPageAtSize(spec, size, 0L, &pageWidth, &pageHeight);
  if (pixels) {
    // The page's own size, not that of the drawn raster, which may have been scaled down to the
    // request.
    info.imageWidth = int32_t(pageWidth);
    info.imageHeight = int32_t(pageHeight);
    info.metadataState = 1;
    info.backgroundColor = -1;
  }
  return pixels;
}

PixelsPtr FBPDFFormat::RenderPage(const ZFileSpec& spec, long page, long size) {
  // Pages count from 1 here and from 0 in the engine: page 1 becomes index 0, and 0 or less gives
  // no pixels.
  if (page < 1)
    return PixelsPtr();
  return ReadFile(spec, size, page - 1);
}

PixelsPtr FBPDFFormat::ReadFile(const ZFileSpec& spec, long size, long pageIndex) {
  return RenderPageAtSize(spec, size, pageIndex, nullptr, nullptr);
}

PixelsPtr FBPDFFormat::RenderPageAtSize(const ZFileSpec& spec, long size, long pageIndex, long* pageWidth,
                                        long* pageHeight) {
  PixelsPtr result;
  const std::string path = FullPathUTF8(spec, true, true);
  // The note is looked up first, so a file stopped earlier costs no engine start.
  if (StoppedFiles::Stopped(path) || !InitializePDF())
    return result;
  try {
    long width = 0, height = 0, count = 0;
    DrawnPage page;
    std::unique_ptr<Tarvo::CMemoryBlock> drawn(
        DrawIntoMemoryMainProc(spec, &width, &height, &count, pageIndex, size, &page));
    // Comes before the test of drawn because a stopped drawing returns no block; the other way
    // round the stop would go unrecorded.
    if (page.stopped)
      StoppedFiles::Note(path, "PDF page");
    if (!drawn)
      return result;
    if (pageWidth)
      *pageWidth = page.width;
    if (pageHeight)
      *pageHeight = page.height;
    // The engine's rows hold 3 bytes a pixel, padded to a multiple of 4. A width of 101 gives
    // (2424 + 31) / 32 = 76 words, so 304 bytes for 303 of samples.
    const uint64_t sourceRow = ((uint64_t(width) * 24 + 31) / 32) * 4;
    // The copy below trusts width, height and the row length, so a block too small for them is
    // refused before it is read.
    if (width <= 0 || height <= 0 || sourceRow * uint64_t(height) > drawn->Size())
      return result;
    const uint64_t bytes = uint64_t(width) * 4 * uint64_t(height);
    // The output takes 4 bytes a pixel, more than the source, so it is held to the limit before it
    // is allocated.
    if (bytes > kMaxPixelsBytes)
      return result;
    auto block = boost::shared_ptr<Tarvo::CMemoryBlock>(new Tarvo::CMemoryBlock(static_cast<unsigned long>(bytes)));
    const auto* source = static_cast<const uint8_t*>(drawn->Data());
    auto* out = static_cast<uint8_t*>(block->Data());
    for (long y = 0; y < height; ++y) {
      const uint8_t* row = source + uint64_t(y) * sourceRow;
      // Puts an opaque 0xFF ahead of each red, green and blue and leaves the padding behind: at
      // width 101, 304 source bytes become 404.
      for (long x = 0; x < width; ++x) {
        *out++ = 0xFF;
        *out++ = row[3 * x];
        *out++ = row[3 * x + 1];
        *out++ = row[3 * x + 2];
      }
    }
    drawn.reset();
    PixelsPtr pixels = Pixels::Make(0, 0, false, kRGB, Pixels::kChunky, false, -1, true);
    pixels->format = Pixels::kChunky;
    pixels->channels = 4;
    pixels->height = uint32_t(height);
    pixels->width = uint32_t(width);
    pixels->colorSpace = kRGB;
    pixels->colorManaged = true;
    pixels->rowBytes = uint32_t(width * 4);
    pixels->SetPixelsAsMemoryBlock(block, true);
    pixels->path = Tarvo::CString();
    result = pixels;
  } catch (...) {
    // Also reached when an allocation fails; the caller then sees the same empty result as for a
    // file that cannot be drawn.
    result.reset();
  }
  return result;
}

long FBPDFFormat::PageCount(const ZFileSpec& spec) {
  // Every failure counts as one page, here as in MyPDPageCount, so callers never get 0 from a
  // failure.
  if (!InitializePDF())
    return 1;
  try {
    return MyPDPageCount(spec);
  } catch (...) {
    return 1;
  }
}

int32_t FBPDFFormat::DoDirectXMPRead(const ZFileSpec& spec, TXMPMeta<std::string>& xmp, bool& writable) {
  if (!InitializePDF())
    return 0;
  int32_t status = 0;
  try {
    // A local copy keeps the caller's flag unchanged if the read throws.
    bool flag = writable;
    status = MyPDGetXMPMetaData(spec, xmp, flag);
    // True takes both the engine's permission for this document and a handler that writes XMP
    // directly.
    writable = flag && CanDoDirectXMPWrite();
  } catch (...) {
    status = 0;
  }
  return status;
}

int32_t FBPDFFormat::DoDirectXMPWrite(ZFileSpec& spec, const TXMPMeta<std::string>& xmp, bool) {
  if (!InitializePDF())
    return 0;
  try {
    return MyPDSetXMPMetaData(spec, xmp);
  } catch (...) {
    std::fputs("MyPDSetXMPMetaData threw.\n", stderr);
    return -1;
  }
}

// --- Engine calls --------------------------------------------------------------------------

void* MyPDPathFromFileSpec(const ZFileSpec& spec, void** fileSystem) {
  // Builds the engine's path object. The caller gives it back through entry 25 together with the
  // same file system, as both users below do; fileSystem is set even when the answer is null.
  const std::string path = FullPathUTF8(spec, true, true);
  const kobrel::Atom kind = KobrelCall<kobrel::Atom>(kCoreHFT, 5, "POSIXPath");
  *fileSystem = KobrelCall<void*>(kOmbrelSupportHFT, 21);
  // The path goes over as a C string, so a zero byte inside it would silently name another,
  // shorter path.
  if (path.empty() || path.find('\0') != std::string::npos)
    return nullptr;
  return KobrelCall<void*>(kOmbrelSupportHFT, 52, *fileSystem, kind, path.c_str(), int32_t(0));
}

void* MyPDOpenDocument(const ZFileSpec& spec) {
  void* fileSystem = nullptr;
  void* path = MyPDPathFromFileSpec(spec, &fileSystem);
  if (path == nullptr)
    return nullptr;
  void* document = nullptr;
  try {
    // Complete is called when the engine calls have gone through; an exception leaves the sequence
    // without it. The other functions follow the same pattern.
    KobrelSequence sequence;
    document = KobrelCall<void*>(kPDModelHFT, 66, path, int32_t(0), int32_t(0), int32_t(1));
    sequence.Complete();
  } catch (const _miExceptionInfo&) {
    document = nullptr;
    // Refused by the read budget: streams that would inflate past it.
    if (KobrelCall<int32_t>(kKobrelLibraryHFT, 27) == 1)
      StoppedFiles::Note(FullPathUTF8(spec, true, true), "PDF document");
  }
  // Reached after success and after an engine error alike; an opened document is used on after its
  // path is released.
  KobrelCall<void>(kOmbrelSupportHFT, 25, fileSystem, path);
  return document;
}

long MyPDPageCount(const ZFileSpec& spec) {
  try {
    KobrelSequence sequence;
    void* document = MyPDOpenDocument(spec);
    if (document == nullptr) {
      sequence.Complete();
      return 1;
    }
    long count = 1;
    // The document is closed for any exception before it travels on. The outer handler turns an
    // engine error into 1, and PageCount catches the rest.
    try {
      count = KobrelCall<int32_t>(kPDModelHFT, 83, document);
    } catch (...) {
      CloseDocument(document);
      throw;
    }
    // Called directly, not through CloseDocument, so an engine error while closing gives 1 instead
    // of the count.
    KobrelCall<void>(kPDModelHFT, 71, document);
    sequence.Complete();
    return count;
  } catch (const _miExceptionInfo&) {
    return 1;
  }
}

bool PDFCancel(void* startTime) {
  // On the main thread a drawing stops by time: started at 100.0 with a limit of 15, it is
  // cancelled once the clock passes 115.0. Other threads have no time limit here and stop when the
  // program halts.
  if (Tarvo::IsMainThread())
    return Tarvo::CSystemTime::Now().Seconds() - *static_cast<double*>(startTime) > gMainThreadDrawLimit.load();
  return KelvraCommon::GlobalHaltSignal::fHalted.load();
}

extern "C" {
// The engine takes a C callback that answers with a byte, so this passes the question on to
// PDFCancel.
static uint8_t PDFCancelProc(void* data) { return PDFCancel(data) ? 1 : 0; }
}

Tarvo::CMemoryBlock* DrawIntoMemoryMainProc(const ZFileSpec& spec, long* width, long* height, long* byteCount,
                                            long pageIndex, long size, DrawnPage* drawnPage) {
  // The page is drawn in two calls to entry 26, one for the byte count and one into a block of
  // that size. The caller owns the block; null means that the document did not open, nothing was
  // to be drawn, or the drawing failed.
  void* document = MyPDOpenDocument(spec);
  if (document == nullptr)
    return nullptr;
  void* page = nullptr;
  std::unique_ptr<Tarvo::CMemoryBlock> block;
  try {
    KobrelSequence sequence;
    page = KobrelCall<void*>(kPDModelHFT, 84, document, int32_t(pageIndex));
    FixedMatrix matrix{};
    FixedRect box{}, deviceBox{};
    KobrelCall<void>(kPDModelHFT, 150, page, &matrix);
    KobrelCall<void>(kPDModelHFT, 146, page, &box);
    // Maps the page box through the matrix into deviceBox. The extents are fixed-point and may be
    // negative, which FixedToPixels evens out.
    KobrelCall<void>(kOmbrelSupportHFT, 19, &deviceBox, &matrix, &box);
    int32_t w = deviceBox.right - deviceBox.left;
    int32_t h = deviceBox.top - deviceBox.bottom;
    long pixelsWide = FixedToPixels(w), pixelsHigh = FixedToPixels(h);
    // A page longer than the cap, or than the size asked for, is drawn
    // scaled down to it.
    const long longer = std::max(pixelsWide, pixelsHigh);
    // A size of 0 or less asks for the page at its own size, still held to the cap.
    const long side = size > 0 ? std::min(size, FBPDFFormat::kMaxRenderSide) : FBPDFFormat::kMaxRenderSide;
    if (drawnPage != nullptr) {
      // The page at one pixel a unit, held to the cap with its shape.
      const double full = longer > FBPDFFormat::kMaxRenderSide ? double(FBPDFFormat::kMaxRenderSide) / longer : 1;
      drawnPage->width = std::max(1L, std::lround(double(pixelsWide) * full));
      drawnPage->height = std::max(1L, std::lround(double(pixelsHigh) * full));
    }
    if (longer > side) {
      // All six matrix values shrink, offsets included, so the page stays in place on the smaller
      // raster. A 612 x 792 page asked for at 396 gets the factor 0.5 and becomes 306 x 396.
      const double factor = double(side) / double(longer);
      for (int32_t* value : {&matrix.a, &matrix.b, &matrix.c, &matrix.d, &matrix.h, &matrix.v})
        *value = int32_t(double(*value) * factor);
      // The matrix values were truncated to whole fixed-point units, so the size is taken again
      // from the scaled matrix and not computed from the factor.
      KobrelCall<void>(kOmbrelSupportHFT, 19, &deviceBox, &matrix, &box);
      w = deviceBox.right - deviceBox.left;
      h = deviceBox.top - deviceBox.bottom;
      // Rounding must not exceed the side asked for, and the short side of a very narrow page must
      // not vanish to 0.
      pixelsWide = std::max(1L, std::min(FixedToPixels(w), side));
      pixelsHigh = std::max(1L, std::min(FixedToPixels(h), side));
    }
    *width = pixelsWide;
    *height = pixelsHigh;
    // Back to 16.16 fixed point. This fits an int32_t for sides below 32768, so the render cap has
    // to stay under that.
    const int32_t fixedWide = int32_t(pixelsWide << 16), fixedHigh = int32_t(pixelsHigh << 16);
    FixedRect destination{0, fixedHigh, fixedWide, 0};

    ColorProfile rgb = ColorProfile::GetDefaultRGBProfile();
    // Handed over ahead of both drawing calls; with a null profile the engine keeps the setting it
    // has.
    if (!rgb.IsNullProfile()) {
      ICCProfile icc = rgb.AsICCProfile();
      KobrelCall<void>(kPDModelHFT, 562, icc.Data(), int32_t(icc.Size()));
    }
    // Taken once for both calls, so the main thread's limit covers measuring and drawing together.
    // Opening the document is already past and does not count.
    double startTime = Tarvo::CSystemTime::Now().Seconds();
    const kobrel::Atom deviceRGB = KobrelCall<kobrel::Atom>(kCoreHFT, 5, "DeviceRGB");
    using CancelProc = uint8_t (*)(void*);
    // The null buffer makes this a question for the size. Matrix, destination, colour space and
    // depth must match the second call, or the block would not fit what is drawn.
    const int64_t count =
        KobrelCall<int64_t>(kKobrelLibraryHFT, 26, page, uint32_t(kobrel::kDrawQuerySize), &matrix, int32_t(0),
                            int32_t(0), deviceRGB, int32_t(8), &destination, static_cast<void*>(nullptr),
                            int64_t(0), static_cast<CancelProc>(&PDFCancelProc), static_cast<void*>(&startTime));
    *byteCount = long(count);
    if (count > 0) {
      block.reset(new Tarvo::CMemoryBlock(static_cast<unsigned long>(count)));
      // The paper is white: whatever the page does not paint keeps this value.
      std::memset(block->Data(), 0xFF, size_t(count));
      KobrelCall<int64_t>(kKobrelLibraryHFT, 26, page, uint32_t(kobrel::kDrawIntoBuffer), &matrix, int32_t(0),
                          int32_t(7), deviceRGB, int32_t(8), &destination, block->Data(), count,
                          static_cast<CancelProc>(&PDFCancelProc), static_cast<void*>(&startTime));
    }
    sequence.Complete();
  } catch (const _miExceptionInfo&) {
    // A half-drawn page is dropped. The page and document are still released below, as after a
    // success.
    block.reset();
    if (drawnPage != nullptr) {
      try {
        drawnPage->stopped = KobrelCall<int32_t>(kKobrelLibraryHFT, 27) == 1;
      } catch (const _miExceptionInfo&) {
        // An engine without the entry does not tell.
      }
    }
  } catch (...) {
    // Other exceptions, such as a failed allocation, release the page and then its document here
    // before they go on to RenderPageAtSize.
    if (page != nullptr)
      KobrelCall<void>(kPDModelHFT, 138, page);
    CloseDocument(document);
    throw;
  }
  // The page is released before the document it came from, and an error in doing so does not cost
  // the finished drawing.
  if (page != nullptr) {
    try {
      KobrelCall<void>(kPDModelHFT, 138, page);
    } catch (const _miExceptionInfo&) {
    }
  }
  CloseDocument(document);
  // Ownership passes to the caller; RenderPageAtSize puts the block straight into a unique_ptr.
  return block.release();
}

void ZQTextToStdString(void* text, std::string& out) {
  char* bytes = KobrelCall<char*>(kZQExtraHFT, 22, text, int32_t(2));
  if (bytes == nullptr) {
    // Reports the error through the engine first; the throw after it ends the function should that
    // call return.
    KobrelCall<void>(kCoreHFT, 1, int32_t(kobrel::kErrNoResult));
    throw _miExceptionInfo{kobrel::kErrNoResult};
  }
  // The bytes belong to the engine, so they are copied before entry 3 frees them. The copy ends at
  // the first zero byte.
  out.assign(bytes);
  KobrelCall<void>(kOmbrelSupportHFT, 3, static_cast<void*>(bytes));
}

int32_t MyPDGetXMPMetaData(const ZFileSpec& spec, TXMPMeta<std::string>& xmp, bool& writable) {
  int32_t status = -1;
  void* document = nullptr;
  void* text = nullptr;
  try {
    KobrelSequence sequence;
    document = MyPDOpenDocument(spec);
    if (document != nullptr) {
      text = KobrelCall<void*>(kPDMetadataHFT, 1, document);
      if (text != nullptr) {
        std::string packet;
        ZQTextToStdString(text, packet);
        xmp.ParseFromBuffer(packet.data(), unsigned(packet.size()), 0);
        // A document without a packet leaves the status at -1, yet writable is still worked out
        // below, so the two answers are independent.
        status = 0;
      }
      writable = KobrelCall<int16_t>(kPDModelHFT, 361, document, int32_t(1), int32_t(4), int32_t(0)) == 0;
    }
    sequence.Complete();
  } catch (const _miExceptionInfo&) {
    // An engine error after the packet was parsed also gives -1, so xmp may already be filled when
    // the status says failure.
    status = -1;
  } catch (...) {
    CloseDocument(document);
    if (text != nullptr)
      KobrelCall<void>(kZQExtraHFT, 12, text);
    throw;
  }
  CloseDocument(document);
  if (text != nullptr)
    KobrelCall<void>(kZQExtraHFT, 12, text);
  return status;
}

int32_t MyPDSetXMPMetaData(ZFileSpec& spec, const TXMPMeta<std::string>& xmp) {
  void* fileSystem = nullptr;
  void* path = MyPDPathFromFileSpec(spec, &fileSystem);
  if (path == nullptr)
    return -1;
  Tarvo::CString fullPath;
  // Kept from before the save, to rebuild the caller's spec from at the end.
  spec.GetFullPath(fullPath, true, false, false);

  std::string packet;
  xmp.SerializeToBuffer(&packet, 0x50, 0);
  int32_t result = -1; // also when the packet cannot become a text or the document does not open
  // The text is made before the document is opened, so a packet that cannot be converted leaves
  // the file untouched.
  void* text = KobrelCall<void*>(kZQExtraHFT, 4, packet.c_str(), int32_t(2));
  if (text != nullptr) {
    void* document = nullptr;
    try {
      KobrelSequence sequence;
      document = MyPDOpenDocument(spec);
      if (document != nullptr) {
        int16_t first = 0, second = 0;
        // The document's version is read before the save and handed back in the record, so that
        // writing metadata does not change it.
        KobrelCall<void>(kPDModelHFT, 81, document, &first, &second);
        // The packet has to be in the document before entry 297 saves it; this order is what gets
        // it into the file.
        KobrelCall<void>(kPDMetadataHFT, 2, document, text);
        kobrel::SaveParams record{};
        record.size = sizeof(record);
        record.options = kobrel::kSaveFull | kobrel::kSaveSameFile | kobrel::kSaveKeepVersion;
        record.path = path;
        record.major = first;
        record.minor = second;
        KobrelCall<void>(kPDModelHFT, 297, document, &record);
        // Set after the save has returned, so an engine error in any earlier step leaves -1.
        result = 0;
      }
      sequence.Complete();
    } catch (const _miExceptionInfo&) {
      result = -1;
    }
    CloseDocument(document);
    KobrelCall<void>(kZQExtraHFT, 12, text);
  }
  // The save record points to this path, so it is released once the document is closed.
  KobrelCall<void>(kOmbrelSupportHFT, 25, fileSystem, path);
  // The caller gets a fresh spec for the same path, whether or not the save succeeded.
  spec = ZFileSpec(fullPath);
  return result;
}

} // namespace Velmira
