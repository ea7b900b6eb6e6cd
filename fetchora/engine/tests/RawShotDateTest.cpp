// RawShotDateTest.cpp - the shot date of TIFF-based raw files from their EXIF.
#include "fetchora/engine/PtRawShotDate.h"
#include "fetchora/engine/tests/RawTiffBytes.h"
#include "fetchora/ptplatform/gui/PtDate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace {

QString WriteFile(const QTemporaryDir& dir, const char* name, const std::string& bytes)
{
  const QString path = dir.path() + QLatin1Char('/') + QString::fromLatin1(name);
  QFile f(path);
  if (f.open(QIODevice::WriteOnly))
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  return path;
}

// DateTimeOriginal in the EXIF directory is the shot; without it the first
// image's DateTime stands in; a file with neither, or not of the TIFF
// family, gives none.
TEST(RawShotDate, TheExifDateTimeOriginalIsTheShotElseTheImagesDateTime)
{
  QTemporaryDir dir;
  long long seconds = 0;
  ASSERT_TRUE(PtRawShotDate::read(
      WriteFile(dir, "IMG_0001.DNG", RawTiffBytes("2026:01:01 00:00:00", "2025:06:07 10:11:12")), seconds));
  EXPECT_EQ(seconds, PtDate::localSeconds(2025, 6, 7, 10, 11, 12));
  ASSERT_TRUE(PtRawShotDate::read(WriteFile(dir, "IMG_0002.CR2", RawTiffBytes("2024:02:29 23:59:58", nullptr)),
                                  seconds));
  EXPECT_EQ(seconds, PtDate::localSeconds(2024, 2, 29, 23, 59, 58));
  // A camera that knew no date writes zeros.
  ASSERT_TRUE(PtRawShotDate::read(
      WriteFile(dir, "IMG_0003.NEF", RawTiffBytes("2023:03:04 05:06:07", "0000:00:00 00:00:00")), seconds));
  EXPECT_EQ(seconds, PtDate::localSeconds(2023, 3, 4, 5, 6, 7));
  seconds = 7;
  EXPECT_FALSE(PtRawShotDate::read(WriteFile(dir, "IMG_0004.DNG", RawTiffBytes(nullptr, nullptr)), seconds));
  EXPECT_FALSE(PtRawShotDate::read(WriteFile(dir, "IMG_0005.DNG", "\xFF\xD8\xFF\xE0 not a TIFF"), seconds));
  EXPECT_FALSE(PtRawShotDate::read(WriteFile(dir, "IMG_0006.DNG", RawTiffBytes(nullptr, nullptr).substr(0, 30)),
                                   seconds));
  EXPECT_FALSE(PtRawShotDate::read(dir.path() + QStringLiteral("/missing.DNG"), seconds));
  EXPECT_EQ(seconds, 7);
}

TEST(RawShotDate, ExifDateTexts)
{
  const struct {
    const char* text;
    bool ok;
    int y, mo, d, h, mi, s;
  } cases[] = {
      {"2025:06:07 10:11:12", true, 2025, 6, 7, 10, 11, 12},
      {"2025:06:07", true, 2025, 6, 7, 0, 0, 0},
      {"2025:06:07 10:11:12.50", true, 2025, 6, 7, 10, 11, 12},
      {"0000:00:00 00:00:00", false, 0, 0, 0, 0, 0, 0},
      {"    :  :     :  :  ", false, 0, 0, 0, 0, 0, 0},
      {"2025:13:07 10:11:12", false, 0, 0, 0, 0, 0, 0},
      {"2025:06:07 24:00:00", false, 0, 0, 0, 0, 0, 0},
      {"2025-06-07 10:11:12", false, 0, 0, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    long long seconds = 0;
    EXPECT_EQ(PtRawShotDate::parseExifDate(c.text, seconds), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(seconds, PtDate::localSeconds(c.y, c.mo, c.d, c.h, c.mi, c.s)) << c.text;
    }
  }
  long long seconds = 0;
  EXPECT_FALSE(PtRawShotDate::parseExifDate(nullptr, seconds));
}

} // namespace
