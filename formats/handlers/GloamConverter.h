//===- formats/handlers/GloamConverter.h - The built-in raw converter -----===//
//
// "Gloam", the raw converter built into the program over LibRaw. It is a
// file-format plug-in of the host, added to the plug-in runtime beside the
// plug-ins found on disk: it declares 'piPF', 'ffbs', 'rscp' and 'xmpr'
// (vendor 'HWKN'); when started it makes its format handler through the
// "FN File Format Suite" (procedure 8, with LibRaw's raw extensions) and
// publishes "Tovik Gloam Library Suite" version 4 (GloamSuite.h); it
// answers the host's settings messages.
//
// - The support check reads only a file's first bytes (it runs for every
//   JPEG and TIFF the browser shows): bit 0 for a raw of a known extension,
//   bit 1 for a JPEG or TIFF file. Its non-raw handling options are 0, so
//   JPEG and TIFF files stay with their own handlers.
// - For a JPEG or TIFF file it answers only the XMP request: the camera
//   values of the file's EXIF (make, model, orientation, ISO speed,
//   exposure, aperture, focal length, original date) as XMP; other
//   requests answer 'GL07'.
// - The draft is the raw's embedded preview, else a half-size decode; the
//   full image a decode at full or half size; pixels are 8-bit RGB with a
//   filler byte first, in the sensor's orientation (the orientation is
//   reported apart).
// - Digests are MD5: the preview digest of the embedded preview (or of the
//   file's first megabyte and its size), the settings digest of every
//   property in the file's sidecar (the converter settings and the
//   rating, label and keywords beside them: the raw's metadata digest).
// - XMP is the raw's own metadata with the sidecar's XMP over it; the
//   sidecar holds the settings. Raws are never written.
// - Presets are XMP files in $XDG_DATA_HOME/kelvra/Gloam/Settings.
// - LibRaw is limited to 20 percent of physical memory; its failures are
//   'GL07', a missing file 'GL02', running out of memory -148.
//
// Thread-safe: every request has its own LibRaw object; settings messages
// come serialised by the host.
//
// The converter has no preferences of its own (LibRaw's are set by the
// converter itself) and no editing window: its preferences message (kind
// 0x200000) and its open operation (20) change nothing and say so in an
// alert, once a message, on the main thread. Defaults (30) leaves a file
// with no adjustment, Previous Conversion (31) applies the settings of the
// last paste (28).
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_GLOAMCONVERTER_H
#define FORMATS_HANDLERS_GLOAMCONVERTER_H

#include <string>

#include "formats/handlers/GloamSuite.h"
#include "formats/pluginruntime/QZPluginInterface.h"
#include "platform/xmp/TXMPMeta.h"

namespace Velmira {

/// Adds the converter to the running plug-in runtime as a built-in
/// plug-in named "Gloam" with its properties; the runtime starts it with
/// the other plug-ins. Answers the plug-in (null when the runtime refused).
QZPlugin* AddGloamConverterPlugin();
/// The plug-in's entry: "QZ Interface" / "Startup" makes its format and
/// publishes its suite; "FN File Format" carries the host's messages.
QZErr GloamPluginMain(QZWord caller, QZWord selector, void* message);
/// Its suite and the extensions it declares.
const GloamLibrarySuite& GloamConverterSuite();
const char* GloamConverterExtensions();

/// The presets folder (made on demand by the caller that writes presets).
std::string GloamPresetsFolder();

namespace gloam_converter_detail {
/// Procedures of the suite (tests call them directly).
int32_t ProcessRequest(TGLRequest* request);
int32_t GetNonRawHandlingOptions(int32_t* jpegHandling, int32_t* tiffHandling);
/// A settings operation (FBBulkSettings) with its settings text, or the
/// preferences (selector 0x200000).
int32_t HandleMessage(int32_t selector, FBBulkSettings* settings, std::string* xmp);
} // namespace gloam_converter_detail

} // namespace Velmira

#endif
