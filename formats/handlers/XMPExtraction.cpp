//===- formats/handlers/XMPExtraction.cpp - Any file's XMP and its thumbnails =//
#include "formats/handlers/XMPExtraction.h"

#include <fcntl.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "common/GlobalHaltSignal.h"
#include "common/ZFileSpec.h"
#include "formats/handlers/FBFileFormat.h"
#include "formats/handlers/FBJPEGStream.h"
#include "formats/handlers/FBJPEGFormat.h"
#include "formats/handlers/GloamConverter.h"
#include "formats/handlers/GloamFormat.h"
#include "framework/files/CContainer.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/SystemProbes.h"
#include "platform/xmp/TXMPFiles.h"
#include "platform/xmp/TXMPIterator.h"
#include "platform/xmp/TXMPUtils.h"
#include "platform/xmp/XmpFileFormats.h"
#include "platform/xmp/XmpNative.h"

namespace Velmira {

namespace xmp_extraction_detail {
// Gathers a file's XMP by trying one source after another and folding the outcome into one result
// code. ExtractXMPFromFile asks the handler first, then runs TXMPFiles steps with different open
// options until one gives something other than kXMPNone. JPEG and TIFF packets are then filled up
// from the file's native metadata and from GloamFormat. The steps work on the caller's one xmp
// object, so a later step sees what an earlier one put there. The thumbnail functions need a
// packet that was already read and open no file themselves.
void (*gStepObserver)(uint32_t) = nullptr;
} // namespace xmp_extraction_detail

namespace {

// -1 not tried, 0 the start failed, 1 started. The first start runs under a
// once-guard, so two threads that need the layer at once start it once.
std::atomic<int32_t> sDocmiraState{-1};
// A failed start is final as well: the flag is spent after the first run, so later calls return
// false without trying again.
std::once_flag sDocmiraOnce;

bool StartDocmira() {
  std::call_once(sDocmiraOnce, [] {
    int32_t state = 0;
    // Nothing may be thrown out of this lambda. An exception leaving it would keep the once-flag
    // unset, and the next caller would run the start again.
    try {
      if (TXMPFiles<std::string>::Initialize())
        state = 1;
    } catch (...) {
    }
    // Stored before call_once returns, so whoever comes past call_once reads 0 or 1 and not the
    // initial -1.
    sDocmiraState.store(state);
  });
  return sDocmiraState.load() == 1;
}

// Compares without regard to ASCII case by lowering the extension only, so the names passed in
// must be lower case: "TIFF" matches "tiff", but a listed "TIFF" would match nothing.
bool IsAnyOf(const Tarvo::CString& extension, std::initializer_list<const char*> names) {
  std::string lower = extension.UTF8String();
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  for (const char* name : names)
    if (lower == name)
      return true;
  return false;
}

// On the main thread a pressed mouse button cancels the reading, while a worker reacts only to the
// program halting. A true answer makes the XMP layer throw kXMPErr_UserAbort, which
// ExtractXMPThroughXMPFiles turns into kXMPAborted.
bool AbortOnMainThread(void*) { return Tarvo::CMouse::ButtonDown(); }
bool AbortOnWorker(void*) { return KelvraCommon::GlobalHaltSignal::fHalted.load(); }

// The EXIF and IPTC values the XMP of a JPEG or TIFF file lacks, as an XMP
// layer that reconciles the older blocks with XMP gives them: without them
// a camera's picture has no date taken, lens or place in its metadata. The
// file's own XMP values win.
void TakeOverEXIFValues(const ZFileSpec& file, TXMPMeta<std::string>& xmp) {
  // These values are a supplement, so a file that cannot be opened or merged does not change the
  // result of the extraction.
  try {
    Tarvo::CString path;
    file.GetFullPath(path, true, true, false);
    const int fd = ::open(path.UTF8String().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      return;
    plat::xmp::files::FileSource source(fd);
    plat::xmp::files::MergeNative(source, xmp);
  } catch (...) {
  }
}

PixelsPtr DecodeXMPThumbnail(const std::string& base64) {
  try {
    std::string jpeg;
    TXMPUtils<std::string>::DecodeFromBase64(base64, &jpeg);
    if (jpeg.empty())
      return PixelsPtr();
    Tarvo::CMemoryContainer container(4096);
    container.SetLength(jpeg.size());
    std::memcpy(container.Block().Data(), jpeg.data(), jpeg.size());
    // The bytes were copied straight into the block, and the decoder has to begin at the first of
    // them.
    container.SetReadPosition(0);
    return DecodeJPEGFromContainer(&container, 0);
  } catch (...) {
    // Broken base64 or a broken JPEG costs only the thumbnail; the caller gets an empty pointer.
    return PixelsPtr();
  }
}

} // namespace

bool DocmiraInitialize() { return StartDocmira(); }

// Belongs after the last XMP files step: the state is left as it is and the once-flag is spent, so
// the layer is not started a second time.
void DocmiraTerminate() {
  if (sDocmiraState.load() > 0)
    TXMPFiles<std::string>::Terminate();
}

namespace xmp_extraction_detail {

// Opens, queries, reads and closes the file once with the given options. Exceptions are converted
// to result codes here, so the caller can simply go on to the next set of options.
int32_t ExtractXMPThroughXMPFiles(const ZFileSpec& file, TXMPMeta<std::string>& xmp,
                                  uint32_t openOptions) {
  // Called before the start of the layer, so a step is observed even when the layer could not
  // start.
  if (gStepObserver)
    gStepObserver(openOptions);
  try {
    if (!StartDocmira())
      return kXMPNone;
    Tarvo::CString path;
    file.GetFullPath(path, true, true, false);
    TXMPFiles<std::string> files;
    // Set before OpenFile, because opening may already scan the file and has to be cancellable.
    if (Tarvo::IsMainThread())
      files.SetAbortProc(AbortOnMainThread, nullptr);
    else
      files.SetAbortProc(AbortOnWorker, nullptr);
    const std::string utf8 = path.UTF8String();
    if (!files.OpenFile(utf8.c_str(), kXMPFilesUnknownFormat, openOptions))
      return kXMPNone;
    uint32_t handlerFlags = 0;
    files.GetFileInfo(nullptr, nullptr, nullptr, &handlerFlags);
    // In a folder format the metadata belongs to a set of files, not to this one, so it counts as
    // no XMP.
    if (handlerFlags & kXMPFilesFolderFormat) {
      files.CloseFile(0);
      return kXMPNone;
    }
    const bool found = files.GetXMP(&xmp, nullptr, nullptr);
    // A handler that can add XMP makes the file writable even without a packet. The weaker flags
    // on the next lines count only when a packet was found: rewriting allowed but nothing found
    // gives kXMPNone.
    bool writable = (handlerFlags & kXMPFilesCanAddXMP) != 0;
    if (!writable && found)
      writable = (handlerFlags & (kXMPFilesCanRewrite | kXMPFilesScannedPacketWritable)) != 0;
    files.CloseFile(0);
    return writable ? kXMPWritable : found ? kXMPReadOnly : kXMPNone;
  } catch (const XMP_Error& e) {
    // Kept apart from kXMPNone so that a cancelled reading does not lead to further attempts with
    // other options.
    return e.GetID() == kXMPErr_UserAbort ? kXMPAborted : kXMPNone;
  } catch (...) {
    return kXMPNone;
  }
}

} // namespace xmp_extraction_detail

int32_t ExtractXMPFromFile(FBFileFormat* handler, const ZFileSpec& file, TXMPMeta<std::string>& xmp,
                           bool useHandler, bool* ownProperties) {
  using xmp_extraction_detail::ExtractXMPThroughXMPFiles;
  if (ownProperties)
    *ownProperties = false;
  // Only the null format's instance stops here; a null handler pointer goes on to the XMP files
  // layer.
  if (handler && handler == FBNullFileFormat::Instance().get())
    return kXMPNone;
  const Tarvo::CString extension = file.GetExtension();
  int32_t result = kXMPNone;
  bool handlerFailed = false;
  bool done = false;
  if (useHandler && handler && handler->CanDoDirectXMPRead()) {
    try {
      bool writable = false;
      // Zero means success. An error return is remembered, and it lowers a later kXMPWritable to
      // kXMPReadOnly.
      if (handler->DoDirectXMPRead(file, xmp, writable) == 0) {
        result = writable ? kXMPWritable : kXMPReadOnly;
        done = true;
      } else {
        handlerFailed = true;
      }
    } catch (...) {
      // A handler that throws, unlike one that returns an error, leaves the verdict of the layer
      // unchanged.
      handlerFailed = false;
    }
  }
  if (!done) {
    // JPEG 2000 files get one extra attempt ahead of the common ones. A "jp2" file without XMP
    // goes through 0x41, 0xA1 and 0xC1, any other file through 0xA1 and 0xC1.
    if (IsAnyOf(extension, {"jpf", "jp2", "jpx"}))
      result = ExtractXMPThroughXMPFiles(file, xmp, 0x41);
    if (result == kXMPNone)
      result = ExtractXMPThroughXMPFiles(file, xmp, 0xA1);
    if (result == kXMPNone)
      result = ExtractXMPThroughXMPFiles(file, xmp, 0xC1);
    if (result == kXMPNone)
      return kXMPNone;
    if (handlerFailed && result == kXMPWritable)
      result = kXMPReadOnly;
  }
  // Has to be asked at this point, since the steps below add properties the file's own packet does
  // not hold.
  if (ownProperties)
    *ownProperties = TXMPIterator<std::string>(xmp, 0).Next();
  const bool jpegHandler = handler && handler == FBJPEGFormat::Instance().get();
  const bool exifFile = jpegHandler || IsAnyOf(extension, {"tif", "tiff"});
  if (exifFile)
    TakeOverEXIFValues(file, xmp);
  // The camera's ISO speed, which the XMP of JPEG and TIFF files may lack,
  // from the raw converter's reading of the same file.
  if (exifFile && !xmp.DoesPropertyExist(kXMP_NS_EXIF, "ISOSpeedRatings")) {
    // Read into a packet of its own, so that nothing but the ISO speed reaches the caller's xmp.
    TXMPMeta<std::string> raw;
    if (GloamFormat::GetSXMPMeta(file, raw) &&
        raw.DoesPropertyExist(kXMP_NS_EXIF, "ISOSpeedRatings")) {
      try {
        // The array crosses over as text: items 100 and 200 are joined to "100; 200" and split
        // again into items of xmp.
        unsigned options = 0;
        raw.GetProperty(kXMP_NS_EXIF, "ISOSpeedRatings", nullptr, &options);
        std::string text;
        TXMPUtils<std::string>::CatenateArrayItems(raw, kXMP_NS_EXIF, "ISOSpeedRatings", nullptr,
                                                   nullptr, options, &text);
        TXMPUtils<std::string>::SeparateArrayItems(&xmp, kXMP_NS_EXIF, "ISOSpeedRatings", 1024,
                                                   text.c_str());
      } catch (...) {
      }
    }
  }
  return result;
}

// The unknown handler is not the JPEG handler, so here only the extensions "tif" and "tiff" bring
// in the EXIF values and the ISO speed.
int32_t ExtractXMPForSRVDFile(const ZFileSpec& file, TXMPMeta<std::string>& xmp, bool useHandler) {
  return ExtractXMPFromFile(FBUnknownFileFormat::Instance().get(), file, xmp, useHandler);
}

// Without a Format property the answer is false. A format other than PDF, such as "image/png", is
// enough for true, while a PDF needs exactly the producer string below.
bool PlaceholderFNFile(const ZFileSpec& file, const TXMPMeta<std::string>& xmp) {
  if (!IsAnyOf(file.GetExtension(), {"fnt", "fn"}))
    return false;
  std::string format;
  if (!xmp.GetProperty(kXMP_NS_XMP, "Format", &format))
    return false;
  if (format != "application/pdf")
    return true;
  std::string producer;
  return xmp.GetProperty(kXMP_NS_PDF, "Producer", &producer) &&
         producer == "Tovik PDF library 6.66";
}

long XMPThumbnailCount(const TXMPMeta<std::string>& xmp) {
  return xmp.CountArrayItems(kXMP_NS_XMP, "PageInfo");
}

PixelsPtr GrabXMPThumbnail(const TXMPMeta<std::string>& xmp) {
  try {
    // The selector picks the array item by its format field, not by position, so the order of the
    // thumbnails does not matter.
    std::string path, image;
    TXMPUtils<std::string>::ComposeFieldSelector(kXMP_NS_XMP, "Thumbnails", kXMP_NS_XMP_Image,
                                                 "format", "JPEG", &path);
    if (!xmp.GetStructField(kXMP_NS_XMP, path.c_str(), kXMP_NS_XMP_Image, "image", &image))
      return PixelsPtr();
    return DecodeXMPThumbnail(image);
  } catch (...) {
    return PixelsPtr();
  }
}

// A page past the end of the array gives an empty pointer, whether the lookup answers false or
// throws.
PixelsPtr GrabXMPThumbnailForPage(const TXMPMeta<std::string>& xmp, long page) {
  try {
    std::string path, image;
    TXMPUtils<std::string>::ComposeArrayItemPath(kXMP_NS_XMP, "PageInfo", int(page), &path);
    if (!xmp.GetStructField(kXMP_NS_XMP, path.c_str(), kXMP_NS_XMP_Image, "image", &image))
      return PixelsPtr();
    return DecodeXMPThumbnail(image);
  } catch (...) {
    return PixelsPtr();
  }
}

} // namespace Velmira
