// PtRawShotDate.h - the shot date of a TIFF-based camera raw file from its EXIF.
//
// Camera raw files of the TIFF family (DNG, CR2, NEF, ARW, PEF and the
// like) keep the moment of the shot in the EXIF directory of their first
// image as DateTimeOriginal, and in the first image itself as DateTime;
// those are read through libtiff, without the pixels. Other raw formats
// give no date here.
#ifndef FETCHORA_ENGINE_PTRAWSHOTDATE_H
#define FETCHORA_ENGINE_PTRAWSHOTDATE_H

class QString;

namespace PtRawShotDate {

// The shot date of the raw file at path as seconds since 1970 (the text
// read as local time); false when the file gives none.
bool read(const QString& path, long long& seconds);
// An EXIF date text "YYYY:MM:DD HH:MM:SS" (the time may be missing or
// blank) as local seconds since 1970; false for anything else, and for
// the all-zero or blank date cameras write when they know none.
bool parseExifDate(const char* text, long long& seconds);

} // namespace PtRawShotDate

#endif
