// PtRawShotDate.h - the shot date and ISO speed of a camera raw file, from its own records.
//
// Raw files keep the moment of the shot and the ISO speed in their own
// records, which the metadata library does not read:
//  - the TIFF family (DNG, CR2, NEF, ARW, PEF, IIQ, and RW2 and ORF with
//    their own header marks) in the EXIF directory of the first image, or
//    in the first image itself;
//  - Fujifilm RAF in the EXIF of the JPEG it carries;
//  - Minolta MRW in the TIFF block of its header;
//  - Canon CR3 in the TIFF records of its Canon box (CMT1 and CMT2);
//  - Canon CRW in its CIFF heaps (PtCiffRecords.h);
//  - Sigma X3F in its property list ("TIME" and "ISO").
// The date is, in order of preference, DateTimeOriginal, DateTimeDigitized,
// then the first image's DateTime. Every offset and length read is checked
// against the file; the pixels are never read.
#ifndef FETCHORA_ENGINE_PTRAWSHOTDATE_H
#define FETCHORA_ENGINE_PTRAWSHOTDATE_H

#include <string>

class QString;

// What a raw file says of its shot; 0 where it says nothing.
struct PtRawFacts {
  long long shotDate = 0; // seconds since 1970, the camera's clock read as local time
  long isoSpeed = 0;
};

namespace PtRawShotDate {

// The shot date of the raw file at path as seconds since 1970 (the text
// read as local time); false when the file gives none. The path may hold
// escaped bytes (PtNameBytes.h): the file of those bytes is read.
bool read(const QString& path, long long& seconds);
// The date and the ISO speed of the raw file at path; false when it gives
// neither.
bool readFacts(const QString& path, PtRawFacts& facts);
// The same for a path given as its bytes.
bool readFactsAt(const std::string& pathBytes, PtRawFacts& facts);
// An EXIF date text "YYYY:MM:DD HH:MM:SS" (the time may be missing or
// blank) as local seconds since 1970; false for anything else, and for
// the all-zero or blank date cameras write when they know none.
bool parseExifDate(const char* text, long long& seconds);
// A camera's clock written as seconds since 1970 in universal time (as
// CIFF and X3F keep it) as local seconds of the same clock reading; false
// for 0.
bool clockSeconds(unsigned long long stamp, long long& seconds);

} // namespace PtRawShotDate

#endif
