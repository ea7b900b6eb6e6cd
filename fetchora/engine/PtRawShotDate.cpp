// PtRawShotDate.cpp - the shot date of a TIFF-based camera raw file from its EXIF.
#include "fetchora/engine/PtRawShotDate.h"

#include "fetchora/ptplatform/gui/PtDate.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <tiffio.h>

namespace {

// libtiff's complaints about a camera's private tags stay out of the log.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

constexpr tmsize_t kMaxAllocation = 16 << 20;

} // namespace

namespace PtRawShotDate {

bool parseExifDate(const char* text, long long& seconds)
{
  if (!text)
    return false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const int fields =
      std::sscanf(text, "%4d:%2d:%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second);
  if (fields != 3 && fields != 6)
    return false;
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 60)
    return false;
  seconds = PtDate::localSeconds(year, month, day, hour, minute, second);
  return seconds != 0;
}

bool read(const QString& path, long long& seconds)
{
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options)
    return false;
  TIFFOpenOptionsSetErrorHandlerExtR(options, &Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, &Quiet, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxAllocation);
  TIFF* tif = TIFFOpenExt(QFile::encodeName(path).constData(), "r", options);
  TIFFOpenOptionsFree(options);
  if (!tif)
    return false;
  bool found = false;
  // The first image's DateTime, which an EXIF DateTimeOriginal overrides.
  long long fallback = 0;
  char* text = nullptr;
  const bool hasFallback = TIFFGetField(tif, TIFFTAG_DATETIME, &text) == 1 && parseExifDate(text, fallback);
  toff_t exif = 0;
  if (TIFFGetField(tif, TIFFTAG_EXIFIFD, &exif) == 1 && exif != 0 && TIFFReadEXIFDirectory(tif, exif) == 1) {
    text = nullptr;
    found = TIFFGetField(tif, EXIFTAG_DATETIMEORIGINAL, &text) == 1 && parseExifDate(text, seconds);
  }
  if (!found && hasFallback) {
    seconds = fallback;
    found = true;
  }
  TIFFClose(tif);
  return found;
}

} // namespace PtRawShotDate
