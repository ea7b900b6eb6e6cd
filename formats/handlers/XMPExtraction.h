//===- formats/handlers/XMPExtraction.h - Any file's XMP and its thumbnails ===//
//
// Reads the XMP packet of any file for metadata extraction: through the
// file's own handler when that handler reads XMP itself, else through the
// XMP files layer (TXMPFiles) with up to three ways of opening the file, and
// says whether the packet can be written back. Also starts the XMP files
// layer for the rest of the program, recognises vector-drawing files whose
// PDF content is only a placeholder, and decodes the JPEG thumbnails an XMP
// packet carries for the document or for each page.
//
// Thread-safe: every call has its own TXMPFiles; the layer starts once.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_XMPEXTRACTION_H
#define FORMATS_HANDLERS_XMPEXTRACTION_H

#include <cstdint>
#include <string>

#include "formats/pixels/Pixels.h"
#include "platform/xmp/TXMPMeta.h"

class ZFileSpec;

namespace Velmira {

class FBFileFormat;

/// What ExtractXMPFromFile found.
enum XMPExtractResult : int32_t {
  kXMPNone = 0,     // no XMP
  kXMPAborted = 1,  // the reading was cancelled
  kXMPReadOnly = 2, // read; it cannot be written back into the file
  kXMPWritable = 3, // the file's XMP can be written back (the packet may be empty)
};

/// Starts the XMP files layer on the first call (once, whichever thread
/// comes first); whether it is started.
bool DocmiraInitialize();
/// Ends the layer when it was started.
void DocmiraTerminate();

/// The file's XMP into xmp, with the verdict above. Throws nothing of the
/// XMP files steps; exceptions of the handler's CanDoDirectXMPRead reach
/// the caller. The XMP of a JPEG or TIFF file gets the camera values of
/// its EXIF that it lacks (date taken, orientation, camera and exposure,
/// pixel size, ISO speed); ownProperties (may be null) tells whether the
/// packet the file holds itself has a property, before those were added.
int32_t ExtractXMPFromFile(FBFileFormat* handler, const ZFileSpec& file, TXMPMeta<std::string>& xmp,
                           bool useHandler, bool* ownProperties = nullptr);
/// The same with the unknown handler: the file goes straight to the layer.
int32_t ExtractXMPForSRVDFile(const ZFileSpec& file, TXMPMeta<std::string>& xmp, bool useHandler);

/// A vector-drawing file ("fn", "fnt") whose XMP says its PDF content is a
/// placeholder.
bool PlaceholderFNFile(const ZFileSpec& file, const TXMPMeta<std::string>& xmp);

/// Number of items of xmp:PageInfo.
long XMPThumbnailCount(const TXMPMeta<std::string>& xmp);
/// The JPEG of the xmp:Thumbnails item whose format is "JPEG"; empty when
/// there is none or it does not decode.
PixelsPtr GrabXMPThumbnail(const TXMPMeta<std::string>& xmp);
/// The JPEG of item `page` (from 1) of xmp:PageInfo.
PixelsPtr GrabXMPThumbnailForPage(const TXMPMeta<std::string>& xmp, long page);

namespace xmp_extraction_detail {
/// One XMP files step (tests): the result code for one set of open options.
int32_t ExtractXMPThroughXMPFiles(const ZFileSpec& file, TXMPMeta<std::string>& xmp,
                                  uint32_t openOptions);
/// Records each step's open options (tests); null to stop.
extern void (*gStepObserver)(uint32_t openOptions);
} // namespace xmp_extraction_detail

} // namespace Velmira

#endif
