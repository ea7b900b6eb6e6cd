//===- formats/handlers/GloamConverter.h - The built-in raw converter -----===//
//
// "Gloam", the raw converter built into the program over LibRaw. It is a
// file-format plug-in of the host: it declares 'piPF', 'ffbs', 'rscp' and
// 'xmpr' and LibRaw's raw extensions, publishes "Tovik Gloam Library Suite"
// version 4 (GloamSuite.h) and answers the host's settings messages.
//
// - The support check reads only a file's first bytes (it runs for every
//   JPEG and TIFF the browser shows): bit 0 for a raw of a known extension,
//   bit 1 for a JPEG or TIFF file. Its non-raw handling options are 0, so
//   JPEG and TIFF files stay with their own handlers.
// - The draft is the raw's embedded preview, else a half-size decode; the
//   full image a decode at full or half size; pixels are 8-bit RGB with a
//   filler byte first, in the sensor's orientation (the orientation is
//   reported apart).
// - Digests are MD5: the preview digest of the embedded preview (or of the
//   file's first megabyte and its size), the settings digest of the
//   converter settings (crs) in the file's sidecar.
// - XMP is the raw's own metadata with the sidecar's XMP over it; the
//   sidecar holds the settings. Raws are never written.
// - Presets are XMP files in $XDG_DATA_HOME/kelvra/Gloam/Settings.
// - LibRaw is limited to 20 percent of physical memory; its failures are
//   'GL07', a missing file 'GL02', running out of memory -148.
//
// Thread-safe: every request has its own LibRaw object; settings messages
// come serialised by the host.
//
// STAND-IN: the converter's preferences (a message of kind 0x200000) are
// accepted and do nothing until the preferences dialog lands.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_GLOAMCONVERTER_H
#define FORMATS_HANDLERS_GLOAMCONVERTER_H

#include <string>

#include "formats/handlers/PluginFileFormatStandIn.h"

namespace Velmira {

/// The converter as the host starts it.
const PluginDeclaration& GloamConverterDeclaration();

/// The presets folder (made on demand by the caller that writes presets).
std::string GloamPresetsFolder();

namespace gloam_converter_detail {
/// Procedures of the suite (tests call them directly).
int32_t ProcessRequest(TGLRequest* request);
int32_t GetNonRawHandlingOptions(int32_t* jpegHandling, int32_t* tiffHandling);
int32_t HandleMessage(GloamMessage* message);
} // namespace gloam_converter_detail

} // namespace Velmira

#endif
