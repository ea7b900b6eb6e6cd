//===- platform/xmp/XmpLegacy.h - EXIF and IPTC kept in step with XMP -----===//
//
// A JPEG's older metadata blocks, the EXIF segment (APP1 "Exif") and the
// IPTC records of the image-resource segment (APP13), hold values that the
// XMP also holds. Other programs read those blocks, so a write of the XMP
// brings them into step.
//
// A write changes only the values whose XMP it changes, and their twins: a
// value counts as changed when the XMP written differs both from the XMP the
// file had and from what the file's older blocks gave (what the program
// showed). Every other tag, dataset and resource stays byte for byte, the
// IPTC digest included. Where the file already has the block (nothing is
// added to a file that has no such block):
//   EXIF IFD0  Orientation (274)      tiff:Orientation
//              ImageDescription (270) dc:description, x-default
//              Artist (315)           dc:creator, items joined by "; "
//              Copyright (33432)      dc:rights, x-default
//   EXIF IFD   DateTimeOriginal (36867) exif:DateTimeOriginal, as the
//              photo's local time: a date with a zone is moved into the zone
//              of the photo's OffsetTimeOriginal (else OffsetTime) tag and
//              left out where the photo has neither; a date without a zone
//              is local time already
//   IPTC 2:5 ObjectName (dc:title), 2:25 Keywords (dc:subject), 2:80 By-line
//   (dc:creator), 2:116 CopyrightNotice (dc:rights), 2:120 Caption-Abstract
//   (dc:description), and the IPTC digest (image resource 1061, the MD5 of
//   the IPTC block) when the block changes, added when the block had none.
//   A value the XMP no longer has is removed from the block. A value longer
//   than its dataset allows (ObjectName and Keywords 64 bytes, By-line 32,
//   CopyrightNotice 128, Caption-Abstract 2000) stays in the XMP only.
//
// A TIFF (or DNG) keeps the same values in its own IFD0 entries, its IPTC
// block in tag 33723 and its image resources in tag 34377.
//
// A changed EXIF value is written in place where it fits (a text padded with
// NULs, its entry unchanged); a longer one is appended to the segment and its
// entry pointed there, and a new entry moves its directory to the end of the
// segment: no other entry, value, maker note or thumbnail moves, so every
// offset in the block stays right. Nothing is appended to a block that
// points past its own end (a directory, value or thumbnail cut short): what
// it points at would read the appended bytes; such a value stays in the XMP
// and IPTC only. Every other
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

/// The edits that carry what a write of `after` changes into the EXIF and
/// IPTC segments of the JPEG in source, whose XMP was `before` (null when
/// it had none): each replaces one whole segment (offset and length of the
/// original segment, the new segment's bytes). None when nothing mirrored
/// changes or the blocks cannot be read safely (they are then left as they
/// are).
void ReconcileJPEGLegacy(const Source& source, const TXMPMeta<std::string>* before,
                         const TXMPMeta<std::string>& after, std::vector<Edit>& edits);

/// The same for the TIFF in source: the IFD0 entries to set (for EditTIFF)
/// and the edits in place (the date taken, the IPTC digest), which keep
/// their length and lie outside the header and IFD0.
void ReconcileTIFFLegacy(const Source& source, const TXMPMeta<std::string>* before,
                         const TXMPMeta<std::string>& after, std::vector<TIFFEntry>& entries,
                         std::vector<Edit>& edits);

/// SameJPEGImage, but the segments that `replaced` names (edits of
/// ReconcileJPEGLegacy, by their offset in a) must instead appear in b as
/// the edits' bytes.
bool SameJPEGImageBut(const Source& a, const Source& b, const std::vector<Edit>& replaced);

} // namespace plat::xmp::files

#endif
