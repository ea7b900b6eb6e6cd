// RawShotDateTest.cpp - the shot date and ISO speed of camera raw files from their own records.
#include "fetchora/engine/PtRawShotDate.h"
#include "fetchora/engine/tests/RawTiffBytes.h"
#include "fetchora/ptplatform/gui/PtDate.h"
#include "CameraCorpus.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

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

// Every kind of raw file of the camera set gives the date and the ISO
// speed its camera wrote (as exiftool reads them): the CIFF heaps of a CRW,
// the TIFF family with its own header marks (RW2), and the TIFF records
// inside RAF, MRW, CR3 and the X3F property list.
TEST(RawShotDate, EachCamerasRawGivesItsOwnDateAndIso)
{
  const struct {
    const char* file;
    int y, mo, d, h, mi, s;
    long iso;
  } cases[] = {
      {"CanonRaw.crw", 2003, 11, 10, 17, 39, 26, 100}, {"CanonRaw.cr2", 2005, 8, 3, 18, 59, 18, 400},
      {"CanonRaw.cr3", 2018, 2, 21, 12, 8, 56, 12800}, {"Nikon.nef", 2004, 6, 9, 16, 2, 35, 200},
      {"FujiFilm.raf", 2007, 5, 22, 13, 58, 30, 100},  {"Panasonic.rw2", 2008, 8, 6, 15, 21, 56, 80},
      {"Minolta.mrw", 2004, 11, 18, 23, 14, 58, 64},   {"Sigma.x3f", 2001, 1, 1, 0, 36, 35, 100},
      {"SigmaDP2.x3f", 2009, 11, 28, 13, 5, 20, 100},  {"PhaseOne.iiq", 2013, 6, 19, 15, 44, 21, 100},
      {"DNG.dng", 2005, 8, 3, 18, 59, 18, 400},
  };
  const std::vector<kelvra_testing::CameraFile> raws =
      kelvra_testing::CameraFilesOfKinds({"CRW", "CR2", "CR3", "NEF", "RAF", "RW2", "MRW", "X3F", "IIQ", "DNG"});
  for (const auto& c : cases) {
    const auto file = std::find_if(raws.begin(), raws.end(), [&](const kelvra_testing::CameraFile& f) {
      return f.path.size() > std::strlen(c.file) && f.path.compare(f.path.size() - std::strlen(c.file), std::string::npos, c.file) == 0;
    });
    ASSERT_NE(file, raws.end()) << c.file << " is not in the camera set";
    PtRawFacts facts;
    ASSERT_TRUE(PtRawShotDate::readFacts(QString::fromStdString(file->path), facts)) << c.file;
    EXPECT_EQ(facts.shotDate, PtDate::localSeconds(c.y, c.mo, c.d, c.h, c.mi, c.s)) << c.file;
    EXPECT_EQ(facts.isoSpeed, c.iso) << c.file;
  }
}

// A CRW cut anywhere, or whose heap offsets point outside it, gives no
// date and reads nothing outside the file.
TEST(RawShotDate, ACutCiffHeapGivesNothing)
{
  const auto crw = kelvra_testing::CameraFilesOfKinds({"CRW"});
  ASSERT_FALSE(crw.empty());
  QFile in(QString::fromStdString(crw[0].path));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray whole = in.readAll();
  QTemporaryDir dir;
  for (const qsizetype keep : {qsizetype(8), qsizetype(26), whole.size() / 2, whole.size() - 1}) {
    PtRawFacts facts;
    EXPECT_FALSE(PtRawShotDate::readFacts(
        WriteFile(dir, "CUT.CRW", std::string(whole.constData(), static_cast<std::size_t>(keep))), facts))
        << keep;
  }
  std::string wild(whole.constData(), static_cast<std::size_t>(whole.size()));
  wild.replace(wild.size() - 4, 4, "\xF0\xFF\xFF\x7F");
  PtRawFacts facts;
  EXPECT_FALSE(PtRawShotDate::readFacts(WriteFile(dir, "WILD.CRW", wild), facts));
}

// A raw named in bytes that are not UTF-8 is read by those bytes.
TEST(RawShotDate, ARawNamedInOtherBytesIsRead)
{
  QTemporaryDir dir;
  const std::string bytes = RawTiffBytes(nullptr, "2025:06:07 10:11:12");
  const std::string path = dir.path().toStdString() + "/IMG_\xE9.DNG";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  long long seconds = 0;
  ASSERT_TRUE(PtRawShotDate::read(dir.path() + QStringLiteral("/IMG_") + QChar(0xDCE9) + QStringLiteral(".DNG"), seconds));
  EXPECT_EQ(seconds, PtDate::localSeconds(2025, 6, 7, 10, 11, 12));
}

} // namespace
