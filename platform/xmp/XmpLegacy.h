//===- platform/xmp/XmpLegacy.h - EXIF and IPTC kept in step with XMP -----===//
//
// A JPEG's older metadata blocks, the EXIF segment (APP1 "Exif") and the
// IPTC records of the image-resource segment (APP13), hold values that the
// XMP also holds. Other programs read those blocks, so a write of the XMP
// brings them into step.
//
// Reconciled on write, where the file already has the block and the XMP has
// the value (nothing is added to a file that has no such block, and a value
// the XMP lacks is left as the block has it):
//   EXIF IFD0  Orientation (274)      tiff:Orientation
//              ImageDescription (270) dc:description, x-default
//              Artist (315)           dc:creator, items joined by "; "
//              Copyright (33432)      dc:rights, x-default
//   EXIF IFD   DateTimeOriginal (36867) exif:DateTimeOriginal
//   IPTC 2:5 ObjectName (dc:title), 2:25 Keywords (dc:subject), 2:80 By-line
//   (dc:creator), 2:116 CopyrightNotice (dc:rights), 2:120 Caption-Abstract
//   (dc:description), and the IPTC digest (image resource 1061, the MD5 of
//   the IPTC block), added when the block had none. Where the digest showed
//   that the IPTC block was in step with the XMP before (so the XMP has seen
//   its values), a value the XMP no longer has is removed from the block.
//
// A changed EXIF value is written in place where it fits; a longer one is
// appended to the segment and its entry pointed there, and a new entry moves
// its directory to the end of the segment: no other entry, value, maker note
// or thumbnail moves, so every offset in the block stays right. Every other
// IPTC record and image resource is kept byte for byte, in its order.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_XMPLEGACY_H
#define PLATFORM_XMP_XMPLEGACY_H

#include <string>
#include <vector>

#include "platform/xmp/XmpFileFormats.h"

template <class tStringObj> class TXMPMeta;

namespace plat::xmp::files {

/// The edits that bring the EXIF and IPTC segments of the JPEG in source in
/// step with meta: each replaces one whole segment (offset and length of the
/// original segment, the new segment's bytes). None when all are in step or
/// the blocks cannot be read safely (they are then left as they are).
void ReconcileJPEGLegacy(const Source& source, const TXMPMeta<std::string>& meta,
                         std::vector<Edit>& edits);

/// SameJPEGImage, but the segments that `replaced` names (edits of
/// ReconcileJPEGLegacy, by their offset in a) must instead appear in b as
/// the edits' bytes.
bool SameJPEGImageBut(const Source& a, const Source& b, const std::vector<Edit>& replaced);

} // namespace plat::xmp::files

#endif
