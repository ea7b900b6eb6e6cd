//===- platform/xmp/XmpNative.h - EXIF and IPTC brought into XMP ----------===//
//
// The older metadata blocks of a JPEG (APP1 "Exif", the IPTC records of the
// image-resource segment APP13) or a TIFF (its directories, the IPTC tag
// 33723 or the image resources of tag 34377) read as XMP: every EXIF tag
// that the tiff, exif, exifEX and aux namespaces define, GPS included, and
// the IPTC datasets that IPTC Core maps (title, keywords, creator, rights,
// description, headline, location, credit, source, instructions ...).
//
// MergeNative brings those values into a file's XMP: the XMP wins where it
// has the property. Where the file's IPTC digest says the XMP was written
// with the IPTC block as it is now, an IPTC value the XMP lacks was removed
// there on purpose and is not brought back; only keywords are brought in
// whenever the XMP has none.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_XMPNATIVE_H
#define PLATFORM_XMP_XMPNATIVE_H

#include <string>

#include "platform/xmp/XmpFileFormats.h"

template <class tStringObj> class TXMPMeta;

namespace plat::xmp::files {

/// What a file's older blocks say, as XMP.
struct NativeMetadata {
  bool found = false;      // an EXIF or IPTC block was read
  bool iptcInStep = false; // the IPTC digest is that of the IPTC block
};

/// Reads the EXIF and IPTC of the JPEG or TIFF in source into exif (EXIF
/// values) and iptc (IPTC values). Bounds are checked against the source;
/// a damaged block gives what was read before the damage.
NativeMetadata ReadNative(const Source& source, TXMPMeta<std::string>& exif, TXMPMeta<std::string>& iptc);

/// Brings the file's EXIF and IPTC into xmp (see the file comment).
/// Answers whether anything was read from the file.
bool MergeNative(const Source& source, TXMPMeta<std::string>& xmp);

} // namespace plat::xmp::files

#endif
