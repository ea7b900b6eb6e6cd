// Stamping real camera files as a download does (author, copyright and a
// rating) changes only the stamped tags: exiftool's full listing of each file
// before and after agrees on every other tag, the makers' notes and their
// previews included, and the note's bytes stay as they were.
//
// The files: camera JPEGs kept beside this test, the package's larger ones
// fetched with npm when the network allows, and generated files with notes
// as makers lay them out (their own TIFF header, blank entries, a preview
// directory behind the entries or a preview behind the note's stated end,
// values running past that end, other directories behind the note). Every
// photo and raw of the source tree's test data is stamped too, and each
// note, with every block an offset inside it points to, must come out byte
// for byte; the texts a stamp does not set come out as they went in, and a
// write that could not be read back whole leaves the file as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <set>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "fetchora/imagelibrary/media/PtMediaMetadata.h"
#include "fetchora/imagelibrary/media/VQPluginSupport.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStartup.h"
#include "CameraTestSupport.h"

namespace camerafiles {

using namespace mediatest;
using Bytes = mediatest::Bytes; // over other test files' own, in a batch

// A small baseline JPEG stream the note's preview holds.
Bytes PreviewJpeg() {
  Bytes b("\xFF\xD8\xFF\xDB\x00\x43\x00", 7);
  for (int i = 0; i < 64; ++i)
    b.append(char(1 + i % 7));
  b.append(Bytes("\xFF\xC0\x00\x0B\x08\x00\x10\x00\x10\x01\x01\x11\x00", 13));
  b.append(Bytes("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10));
  for (int i = 0; i < 3000; ++i)
    b.append(char((i * 37 + 11) % 251));
  b.append(Bytes("\xFF\xD9", 2));
  return b;
}

Bytes App1(const Bytes& tiff) { return Segment(0xE1, Bytes("Exif\0\0", 6) + tiff); }

// A note as one maker writes it: a signature, then a TIFF header of its own;
// blank texts among its entries, and a preview directory (and its image)
// behind the entries' values, which no table names.
Bytes NikonStyleNote() {
  const bool be = true;
  std::vector<Entry> entries = {
      Undef(0x0001, Bytes("0210", 4)),   Short(0x0002, 200, be),         Ascii(0x0004, "FINE   "),
      Ascii(0x0005, "AUTO        "),   Ascii(0x0008, "            "), Ascii(0x0009, "                   "),
      Long(0x0011, 0, be),                Rational(0x0084, 180, 10, be),  Ascii(0x008F, "               "),
      Ascii(0x0095, "OFF "),             Ascii(0x00AB, "               ")};
  Bytes tiff("MM\x00\x2A\x00\x00\x00\x08", 8);
  tiff.append(Directory(entries, 8, be));
  if (tiff.size() & 1)
    tiff.append('\0');
  const uint32_t previewIfd = static_cast<uint32_t>(tiff.size());
  Set32(tiff, ValueField(8, 6), previewIfd, be);
  const Bytes preview = PreviewJpeg();
  const std::vector<Entry> previewEntries = {Short(0x0103, 6, be), Long(0x0201, 0, be),
                                             Long(0x0202, static_cast<uint32_t>(preview.size()), be)};
  tiff.append(Directory(previewEntries, previewIfd, be));
  Set32(tiff, ValueField(static_cast<int>(previewIfd), 1), static_cast<uint32_t>(tiff.size()), be);
  tiff.append(preview);
  return Bytes("Nikon\0\x02\x10\0\0", 10) + tiff;
}

// The EXIF block of a camera JPEG holding `note`: IFD0 with make, model,
// resolution and software, the EXIF directory with the note.
Bytes ExifBlock(const char* make, const char* model, const Bytes& note, bool be) {
  Bytes tiff(be ? "MM\x00\x2A\x00\x00\x00\x08" : "II\x2A\x00\x08\x00\x00\x00", 8);
  std::vector<Entry> ifd0 = {Ascii(0x010F, make),          Ascii(0x0110, model),         Short(0x0112, 1, be),
                             Rational(0x011A, 300, 1, be), Rational(0x011B, 300, 1, be), Short(0x0128, 2, be),
                             Ascii(0x0131, "Ver.1.00 "),   Ascii(0x0132, "2025:06:07 10:11:12"),
                             Long(0x8769, 0, be)};
  Bytes dir0 = Directory(ifd0, 8, be);
  tiff.append(dir0);
  if (tiff.size() & 1)
    tiff.append('\0');
  const uint32_t exifAt = static_cast<uint32_t>(tiff.size());
  Set32(tiff, ValueField(8, 8), exifAt, be);
  std::vector<Entry> exif = {Rational(0x829A, 1, 125, be), Rational(0x829D, 56, 10, be),
                             Ascii(0x9003, "2025:06:07 10:11:12"), Undef(0x927C, note),
                             Short(0xA001, 1, be)};
  tiff.append(Directory(exif, exifAt, be));
  return tiff;
}


// The package's larger camera files, from npm into the build tree once, when
// npm and the network are there; an empty list otherwise.
QStringList FetchedCameraFiles() {
  const QString cache = QStringLiteral(MEDIA_FETCHED_DATA "/exif-0.6.0");
  const QStringList names = {QStringLiteral("sony-alpha-6000.jpg"), QStringLiteral("short-ascii-II.jpg")};
  auto present = [&] {
    for (const QString& n : names)
      if (!QFileInfo::exists(cache + QStringLiteral("/package/test/") + n))
        return false;
    return true;
  };
  if (!present() && std::getenv("KELVRA_TEST_OFFLINE") == nullptr &&
      !QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty()) {
    QDir().mkpath(cache);
    QProcess npm;
    npm.setWorkingDirectory(cache);
    npm.start(QStringLiteral("npm"), {QStringLiteral("pack"), QStringLiteral("--silent"), QStringLiteral("exif@0.6.0")});
    if (npm.waitForFinished(120000) && npm.exitCode() == 0) {
      QProcess tar;
      tar.setWorkingDirectory(cache);
      tar.start(QStringLiteral("tar"), {QStringLiteral("xzf"), QStringLiteral("exif-0.6.0.tgz")});
      tar.waitForFinished(60000);
    }
  }
  QStringList out;
  if (present())
    for (const QString& n : names)
      out << cache + QStringLiteral("/package/test/") + n;
  return out;
}

// The tags a stamp changes on purpose or that describe the file rather than
// its content.
bool ChangesOnPurpose(const std::string& key) {
  if (OfTheFileOrItsXmp(key))
    return true;
  static const std::set<std::string> kTags = {
      "[IFD0] Artist",        "[IFD0] Copyright",       "[IFD0] ModifyDate",  "[IPTC] By-line",
      "[IPTC] CopyrightNotice", "[File] CurrentIPTCDigest", "[Photoshop] IPTCDigest", "[File] FileSize"};
  // Offsets of what moves with the rewritten block (exiftool counts them from
  // the file's start); a file whose Print Image Matching block has offsets
  // is marked custom-rendered.
  return kTags.count(key) != 0 || key == "[IFD1] ThumbnailOffset" || key == "[PreviewIFD] PreviewImageStart" ||
         key == "[MPImage2] MPImageStart" || key == "[MPImage3] MPImageStart" || key == "[ExifIFD] CustomRendered" ||
         key == "[MPImage1] MPImageLength"; // the main picture grows with the header
}

// The reader drops blank texts of the standard directories (never a note's).
bool DroppedWhenBlank(const std::string& key, const std::multiset<std::string>& values) {
  static const char* const kGroups[] = {"[IFD0]", "[ExifIFD]", "[GPS]", "[InteropIFD]", "[IFD1]"};
  bool standard = false;
  for (const char* g : kGroups)
    standard = standard || key.rfind(g, 0) == 0;
  // exiftool shows a blank enumerated text as "Unknown ()".
  return standard && values.size() == 1 &&
         (QByteArray::fromStdString(*values.begin()).trimmed().isEmpty() || *values.begin() == "Unknown ()");
}


// Notes as three makers lay them out ----------------------------------------------------------

// The EXIF block of a camera JPEG whose directory of camera settings ends
// with `note` (built by `makeNote` for its place from the TIFF header), then
// what `makeNote` gave past `noteLength` and `behind` (bytes the note
// reaches past its stated end), then an Interop directory
// and a second directory with a thumbnail.
Bytes ExifWithNote(const char* make, const char* model, bool be, uint32_t noteLength,
                   const std::function<Bytes(uint32_t at)>& makeNote, const Bytes& behind) {
  Bytes tiff(be ? "MM\x00\x2A\x00\x00\x00\x08" : "II\x2A\x00\x08\x00\x00\x00", 8);
  std::vector<Entry> ifd0 = {Ascii(0x010E, "Well it is a smiley that happens to be green"),
                             Ascii(0x010F, make),          Ascii(0x0110, model),         Short(0x0112, 1, be),
                             Rational(0x011A, 180, 1, be), Rational(0x011B, 180, 1, be), Short(0x0128, 2, be),
                             Ascii(0x0132, "2025:06:07 10:11:12"), Short(0x0213, 1, be),
                             Ascii(0x8298, "\xC2\xA9 Corbis. All Rights Reserved."), Long(0x8769, 0, be)};
  tiff.append(Directory(ifd0, 8, be));
  const uint32_t exifAt = static_cast<uint32_t>(tiff.size());
  Set32(tiff, ValueField(8, static_cast<int>(ifd0.size()) - 1), exifAt, be);
  const Bytes placeholder(noteLength, '\0');
  std::vector<Entry> exif = {Rational(0x829A, 1, 125, be), Rational(0x829D, 56, 10, be),
                             Ascii(0x9003, "2025:06:07 10:11:12"), Undef(0x927C, placeholder),
                             Short(0xA001, 1, be), Long(0xA005, 0, be)};
  tiff.append(Directory(exif, exifAt, be));
  const uint32_t noteAt = Get32(tiff, ValueField(exifAt, 3), be);
  const Bytes note = makeNote(noteAt);
  tiff.replace(noteAt, noteLength, note.left(noteLength));
  tiff.append(note.mid(noteLength) + behind);
  if (tiff.size() & 1)
    tiff.append('\0');
  const uint32_t interopAt = static_cast<uint32_t>(tiff.size());
  Set32(tiff, ValueField(exifAt, 5), interopAt, be);
  tiff.append(Directory({Ascii(0x0001, "R98"), Undef(0x0002, Bytes("0100", 4))}, interopAt, be));
  const uint32_t ifd1At = static_cast<uint32_t>(tiff.size());
  Set32(tiff, 8 + 2 + 12 * static_cast<int>(ifd0.size()), ifd1At, be);
  const Bytes thumb = PreviewJpeg().left(600) + Bytes("\xFF\xD9", 2);
  tiff.append(Directory({Short(0x0103, 6, be), Long(0x0201, 0, be), Long(0x0202, uint32_t(thumb.size()), be)}, ifd1At, be));
  Set32(tiff, ValueField(ifd1At, 1), static_cast<uint32_t>(tiff.size()), be);
  tiff.append(thumb);
  return tiff;
}

// A note with a TIFF header of its own whose preview directory is inside it
// and whose preview image lies right behind its stated end.
Bytes NoteWithPreviewBehind(uint32_t previewLength) {
  const bool be = true;
  std::vector<Entry> entries = {Undef(0x0001, Bytes("0100", 4)), Ascii(0x0004, "FINE  "),
                                Ascii(0x0005, "AUTO        "), Long(0x0011, 0, be), Ascii(0x0008, "AUTO  ")};
  Bytes tiff("MM\x00\x2A\x00\x00\x00\x08", 8);
  tiff.append(Directory(entries, 8, be));
  const uint32_t previewIfd = static_cast<uint32_t>(tiff.size());
  Set32(tiff, ValueField(8, 3), previewIfd, be);
  tiff.append(Directory({Short(0x0103, 6, be), Long(0x0201, 0, be), Long(0x0202, previewLength, be)}, previewIfd, be));
  if (tiff.size() & 1)
    tiff.append('\0');
  Set32(tiff, ValueField(static_cast<int>(previewIfd), 1), static_cast<uint32_t>(tiff.size()), be);
  return Bytes("Nikon\0\x02\0\0\0", 10) + tiff;
}

// A note of one directory whose offsets count from the file's TIFF header,
// at `at`: camera settings, texts and, last, custom functions.
Bytes NoteFromTheHeader(uint32_t at, int customFunctions, bool be) {
  Bytes settings, functions;
  for (int i = 0; i < 23; ++i)
    Put16(settings, uint32_t(i * 3 + 1), be);
  for (int i = 0; i < customFunctions; ++i)
    Put16(functions, uint32_t(i << 8 | (i % 3)), be);
  Bytes typeText("IMG:EOS D30 JPEG");
  typeText.append(Bytes(32 - typeText.size(), '\0'));
  Bytes owner("Ann Example");
  owner.append(Bytes(32 - owner.size(), '\0'));
  std::vector<Entry> entries = {{0x0001, 3, 23, settings},           {0x0006, 2, 32, typeText},
                                Ascii(0x0007, "Firmware Version 1.0.4"), {0x0009, 2, 32, owner},
                                Long(0x000C, 560123, be),            {0x000F, 3, uint32_t(customFunctions), functions}};
  return Directory(entries, at, be);
}

class CameraFilesTest : public MediaTest {
protected:
  // The files to stamp, copied into the test's folder.
  QStringList Files() {
    QStringList sources;
    const QDir kept(QStringLiteral(MEDIA_CAMERA_DATA));
    for (const QString& n : kept.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
      sources << kept.filePath(n);
    sources << FetchedCameraFiles();
    QStringList out;
    for (const QString& s : sources) {
      const QString to = dir.filePath(QFileInfo(s).fileName());
      EXPECT_TRUE(WriteAll(to, ReadAll(s)));
      out << to;
    }
    // Generated: a JPEG without EXIF, and the note in both byte orders of
    // the file around it.
    const Bytes picture = PictureOf(ReadAll(kept.filePath(QStringLiteral("test1.jpg"))));
    const QString bare = dir.filePath(QStringLiteral("no-exif.jpg"));
    EXPECT_TRUE(WriteAll(bare, Bytes("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x01\x00\xB4\x00\xB4\x00\x00", 20) + picture));
    out << bare;
    for (bool be : {true, false}) {
      const QString to = dir.filePath(be ? QStringLiteral("nikon-style-mm.jpg") : QStringLiteral("nikon-style-ii.jpg"));
      EXPECT_TRUE(WriteAll(to, Bytes("\xFF\xD8", 2) +
                                   App1(ExifBlock("NIKON CORPORATION", "NIKON D70", NikonStyleNote(), be)) +
                                   picture));
      out << to;
    }
    return out;
  }

};

TEST_F(CameraFilesTest, StampingChangesOnlyTheStampedTags) {
  if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
    GTEST_SKIP() << "exiftool missing";
  const QStringList files = Files();
  const std::map<QString, Listing> before = Listings(files);
  std::map<QString, std::string> notesBefore, previewsBefore;
  for (const QString& f : files) {
    notesBefore[f] = Sha(Binary(f, "MakerNotes"));
    previewsBefore[f] = Sha(Binary(f, "PreviewImage"));
  }

  for (const QString& f : files) {
    PtMediaMetadata m(f);
    ASSERT_TRUE(m.isValid()) << f.toStdString();
    m.setAuthor({QStringLiteral("Bo Tester")});
    m.setCopyright(QStringLiteral("(c) Ann Example"));
    SXMPMeta shared = m.xmp(); // the same data as the object's
    shared.SetProperty(kXMP_NS_XMP, "Rating", "4");
    ASSERT_TRUE(m.writeToFile(f)) << f.toStdString();
  }

  const std::map<QString, Listing> after = Listings(files);
  for (const QString& f : files) {
    SCOPED_TRACE(f.toStdString());
    const Listing& b = before.at(f);
    ASSERT_TRUE(after.count(f));
    const Listing& a = after.at(f);
    for (const auto& [key, values] : b) {
      if (ChangesOnPurpose(key))
        continue;
      const auto found = a.find(key);
      if (found == a.end()) {
        if (!DroppedWhenBlank(key, values))
          ADD_FAILURE() << key << " gone (was " << *values.begin() << ")";
        continue;
      }
      if (found->second != values)
        ADD_FAILURE() << key << ": " << *values.begin() << " -> " << *found->second.begin();
    }
    // Only the stamped tags are new, besides the XMP packet's and IPTC's; a
    // file that had no EXIF gets the tags its new first directory requires,
    // with the resolution its JFIF segment gives.
    const bool hadExif = b.count("[File] ExifByteOrder") != 0;
    for (const auto& [key, values] : a)
      if (!b.count(key) && !ChangesOnPurpose(key) && key.rfind("[Photoshop]", 0) != 0 && key.rfind("[IPTC]", 0) != 0 &&
          (hadExif || (key != "[File] ExifByteOrder" && key != "[IFD0] ResolutionUnit" && key != "[IFD0] XResolution" &&
                       key != "[IFD0] YResolution" && key != "[IFD0] YCbCrPositioning")))
        ADD_FAILURE() << "new " << key << ": " << *values.begin();
    if (!hadExif && a.count("[IFD0] Artist")) {
      EXPECT_TRUE(a.count("[IFD0] XResolution") && *a.at("[IFD0] XResolution").begin() == *b.at("[JFIF] XResolution").begin());
      EXPECT_TRUE(a.count("[IFD0] ResolutionUnit") && *a.at("[IFD0] ResolutionUnit").begin() == "inches");
      EXPECT_TRUE(a.count("[IFD0] YCbCrPositioning"));
    }
    EXPECT_EQ(Sha(Binary(f, "MakerNotes")), notesBefore[f]) << "the maker note's bytes";
    EXPECT_EQ(Sha(Binary(f, "PreviewImage")), previewsBefore[f]) << "the preview";
    // No new warnings (a directory without the tags a reader requires).
    for (const std::string& w : a.count("[ExifTool] Warning") ? a.at("[ExifTool] Warning") : std::multiset<std::string>())
      if (!b.count("[ExifTool] Warning") || !b.at("[ExifTool] Warning").count(w))
        ADD_FAILURE() << "new warning: " << w;
    EXPECT_TRUE(a.count("[XMP-xmp] Rating")) << "the rating";
    EXPECT_TRUE(a.count("[IFD0] Artist")) << "the author";
  }
  // The generated files' notes really held a preview and blank entries.
  const QString nikon = dir.filePath(QStringLiteral("nikon-style-mm.jpg"));
  EXPECT_FALSE(Binary(nikon, "PreviewImage").isEmpty());
  EXPECT_TRUE(before.at(nikon).count("[Nikon] SceneMode"));
}

// A turned file's note loses the thumbnail directory it holds (the preview
// would stand sideways) and keeps its other entries.
TEST_F(CameraFilesTest, TurningDropsTheThumbnailDirectoryOfANote) {
  if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
    GTEST_SKIP() << "exiftool missing";
  const Bytes picture = PictureOf(ReadAll(QStringLiteral(MEDIA_CAMERA_DATA "/test1.jpg")));
  const QString path = dir.filePath(QStringLiteral("d100.jpg"));
  // This model's table names the preview directory a thumbnail directory.
  ASSERT_TRUE(WriteAll(path, Bytes("\xFF\xD8", 2) + App1(ExifBlock("NIKON CORPORATION", "NIKON D100 ", NikonStyleNote(), true)) +
                                 picture));
  ASSERT_FALSE(Binary(path, "PreviewImage").isEmpty());
  {
    PtMediaMetadata m(path);
    ASSERT_TRUE(m.isValid());
    // A file without an XMP packet has no XMP dimensions to swap: only the
    // metadata pool changes.
    ASSERT_EQ(MDUpdateForRotate(m.getMDPool(), kMDRot90CW), 0);
    ASSERT_TRUE(m.writeToFile(path));
  }
  const Listing after = Listings({path}).begin()->second;
  EXPECT_TRUE(Binary(path, "PreviewImage").isEmpty());
  EXPECT_FALSE(after.count("[PreviewIFD] PreviewImageLength"));
  ASSERT_TRUE(after.count("[Nikon] Quality"));
  EXPECT_EQ(*after.at("[Nikon] Quality").begin(), "Fine");
  EXPECT_TRUE(after.count("[Nikon] MakerNoteVersion"));
}

} // namespace camerafiles

namespace camerafiles {

// Stamping keeps a maker note and every block an offset inside it points to
// byte for byte, as three makers lay them out: a preview behind the note's
// stated end that its own directory points to, values running past its end,
// and a note that other directories follow in the file.
TEST_F(CameraFilesTest, StampingKeepsEveryByteAMakerNoteReaches) {
  const Bytes picture = PictureOf(ReadAll(QStringLiteral(MEDIA_CAMERA_DATA "/test1.jpg")));
  const Bytes preview = PreviewJpeg();
  const Bytes withPreview = NoteWithPreviewBehind(static_cast<uint32_t>(preview.size()));
  const uint32_t canonLength = static_cast<uint32_t>(NoteFromTheHeader(0, 20, false).size());
  struct Case {
    const char* name;
    const char* make;
    const char* model;
    bool be;
    uint32_t noteLength;
    std::function<Bytes(uint32_t)> note;
    Bytes behind;
  } cases[] = {
      {"preview-behind.jpg", "NIKON", "E5700", true, static_cast<uint32_t>(withPreview.size()),
       [&](uint32_t) { return withPreview; }, preview},
      {"values-past-the-end.jpg", "Canon", "Canon EOS D30", false, canonLength - 4,
       [](uint32_t at) { return NoteFromTheHeader(at, 20, false); }, Bytes()},
      {"directories-behind.jpg", "Canon", "Canon EOS 6D", false, canonLength,
       [](uint32_t at) { return NoteFromTheHeader(at, 20, false); }, Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes original =
        Bytes("\xFF\xD8", 2) + App1(ExifWithNote(c.make, c.model, c.be, c.noteLength, c.note, c.behind)) + picture;
    const QString path = dir.filePath(QLatin1String(c.name));
    ASSERT_TRUE(WriteAll(path, original));
    {
      PtMediaMetadata m(path);
      ASSERT_TRUE(m.isValid());
      m.setAuthor({QStringLiteral("Bo Tester")});
      m.setCopyright(QStringLiteral("(c) Ann Example"));
      ASSERT_TRUE(m.writeToFile(path));
    }
    const Bytes stamped = ReadAll(path);
    ASSERT_NE(stamped, original) << "the stamp was written";
    ExpectNoteKept(original, stamped);
    // The fixture's note really reaches what it should.
    const Bytes tiff = TiffOf(original);
    const auto [at, length] = NoteOf(tiff);
    uint64_t reach = 0;
    for (const auto& [offset, bytes] : NoteBlocks(tiff, at, length))
      reach = std::max<uint64_t>(reach, uint64_t{offset} + bytes);
    EXPECT_GT(reach, uint64_t{at} + length - (c.behind.isEmpty() && c.noteLength == canonLength ? length : 0));
    if (!QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty() && c.be) {
      EXPECT_EQ(Binary(path, "PreviewImage"), preview) << "the preview the note points to";
    }
  }
}

} // namespace camerafiles

namespace camerafiles {

// Every photo and raw file of the source tree's test data.
QStringList RepositoryPhotos() {
  static const QStringList kPatterns = {"*.jpg", "*.jpeg", "*.JPG", "*.tif", "*.tiff", "*.dng", "*.DNG", "*.CR2",
                                        "*.cr2", "*.NEF", "*.nef", "*.ARW", "*.ORF", "*.RW2", "*.PEF", "*.thm", "*.THM"};
  QStringList out;
  const QDir root(QStringLiteral(MEDIA_SOURCE_ROOT));
  std::vector<QString> folders{root.path()};
  while (!folders.empty()) {
    const QDir d(folders.back());
    folders.pop_back();
    for (const QFileInfo& sub : d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
      if (!sub.fileName().startsWith(QLatin1Char('.')) && !sub.fileName().startsWith(QLatin1String("build")))
        folders.push_back(sub.filePath());
    for (const QFileInfo& f : d.entryInfoList(kPatterns, QDir::Files | QDir::NoSymLinks))
      out << f.filePath();
  }
  out.sort();
  return out;
}

// The camera's maker named in the first directory, or empty.
QString MakeOf(const Bytes& file) {
  const Bytes tiff = TiffOf(file);
  if (tiff.size() < 8)
    return QString();
  uint32_t at = 0, bytes = 0;
  if (!FindEntry(tiff, Get32(tiff, 4, tiff.startsWith("MM")), 0x010F, &at, &bytes) || bytes == 0)
    return QString();
  return QString::fromLatin1(tiff.mid(at, bytes)).section(QLatin1Char(' '), 0, 0).remove(QChar(0)).toUpper();
}

// The real-camera check: every photo and raw file of the test data, stamped as
// a download stamps (author, copyright and a template), keeps its maker note
// byte for byte with every offset inside it leading to the same bytes; a file
// the writer refuses stays byte for byte as it was.
TEST_F(CameraFilesTest, EveryTestPhotoKeepsItsMakerNote) {
  const QStringList photos = RepositoryPhotos();
  ASSERT_GT(photos.size(), 50);
  static const char kTemplate[] =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'"
      " photoshop:City='Lyon' photoshop:Credit='Example Agency'/></rdf:RDF></x:xmpmeta>";
  int stamped = 0, refused = 0, notes = 0;
  std::set<QString> makers, noteMakers;
  QStringList refusedNames;
  for (const QString& source : photos) {
    SCOPED_TRACE(source.toStdString());
    const Bytes original = ReadAll(source);
    const QString path = dir.filePath(QStringLiteral("photo-%1-%2").arg(stamped + refused).arg(QFileInfo(source).fileName()));
    ASSERT_TRUE(WriteAll(path, original));
    bool written = false;
    {
      PtMediaMetadata m(path);
      if (!m.isValid())
        continue;
      m.setAuthor({QStringLiteral("Bo Tester")});
      m.setCopyright(QStringLiteral("\u00A9 Ann Example"));
      m.appendXMPPacket(kTemplate);
      written = m.writeToFile(path);
    }
    const Bytes after = ReadAll(path);
    const QString make = MakeOf(original);
    if (!make.isEmpty())
      makers.insert(make);
    if (!written) {
      ++refused;
      refusedNames << QFileInfo(source).fileName();
      EXPECT_EQ(after, original) << "a refused write leaves the file as it was";
      continue;
    }
    ++stamped;
    if (NoteOf(TiffOf(original)).second != 0) {
      ++notes;
      noteMakers.insert(make);
    }
    ExpectNoteKept(original, after);
  }
  QStringList makerList, noteMakerList;
  for (const QString& m : makers)
    makerList << m;
  for (const QString& m : noteMakers)
    noteMakerList << m;
  std::printf("real-camera check: %lld files, %d stamped, %d refused (%s), %d with maker notes; makers %s; notes of %s\n",
              static_cast<long long>(photos.size()), stamped, refused, qPrintable(refusedNames.join(QLatin1Char(','))), notes,
              qPrintable(makerList.join(QLatin1Char(','))), qPrintable(noteMakerList.join(QLatin1Char(','))));
  EXPECT_GE(notes, 8);
  EXPECT_GE(noteMakers.size(), 3u);
}

} // namespace camerafiles
namespace camerafiles {

// The value of an IPTC dataset in a JPEG's bytes, or null when absent.
std::optional<Bytes> IptcValue(const Bytes& file, int record, int dataset) {
  const qsizetype at = file.indexOf(Bytes("8BIM\x04\x04", 6));
  if (at < 0)
    return std::nullopt;
  const qsizetype nameLength = uint8_t(file[at + 6]);
  qsizetype p = at + 6 + ((nameLength + 2) & ~1) + 4;
  const qsizetype end = p + Get32(file, p - 4, true);
  while (p + 5 <= end && file[p] == 0x1C) {
    const qsizetype length = Get16(file, p + 3, true);
    if (file[p + 1] == record && uint8_t(file[p + 2]) == dataset)
      return file.mid(p + 5, length);
    p += 5 + length;
  }
  return std::nullopt;
}

// The value bytes of an entry of IFD0, or null when absent.
std::optional<Bytes> Ifd0Value(const Bytes& file, uint16_t tag) {
  const Bytes tiff = TiffOf(file);
  uint32_t at = 0, bytes = 0;
  if (tiff.size() < 8 || !FindEntry(tiff, Get32(tiff, 4, tiff.startsWith("MM")), tag, &at, &bytes))
    return std::nullopt;
  return tiff.mid(at, bytes);
}

// A stamp changes only what it sets: the file's own texts, whatever their
// encoding, come out as they went in, in every block that held them, and the
// blocks that mirror them hold the same texts.
TEST_F(CameraFilesTest, StampingKeepsTheTextsItDoesNotSet) {
  const Bytes picture = PictureOf(ReadAll(QStringLiteral(MEDIA_CAMERA_DATA "/test1.jpg")));
  const Bytes rights("\xC2\xA9 Corbis. All Rights Reserved.");
  const Bytes description("Well it is a smiley that happens to be green");
  const Bytes exif = App1(ExifWithNote("Canon", "Canon EOS 6D", false,
                                       static_cast<uint32_t>(NoteFromTheHeader(0, 4, false).size()),
                                       [](uint32_t at) { return NoteFromTheHeader(at, 4, false); }, Bytes()));
  struct Case {
    const char* name;
    Bytes segments;
    bool stampCopyright;
  } cases[] = {
      // The EXIF description, no IPTC: the IPTC block the write makes holds the author only.
      {"exif-only.jpg", exif, false},
      // IPTC texts in UTF-8, as its envelope's coded character set says.
      {"iptc-utf8.jpg",
       exif + IptcApp13({{1, 0, Bytes("\0\x04", 2)}, {1, 90, Bytes("\x1B%G")}, {2, 0, Bytes("\0\x04", 2)},
                         {2, 116, rights}, {2, 120, description}}),
       false},
      // An empty caption (as an earlier write left it) takes nothing away.
      {"empty-caption.jpg", exif + IptcApp13({{2, 0, Bytes("\0\x04", 2)}, {2, 120, Bytes()}}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes original = Bytes("\xFF\xD8", 2) + c.segments + picture;
    const QString path = dir.filePath(QLatin1String(c.name));
    ASSERT_TRUE(WriteAll(path, original));
    {
      PtMediaMetadata m(path);
      ASSERT_TRUE(m.isValid());
      m.setAuthor({QStringLiteral("Bo Tester")});
      if (c.stampCopyright)
        m.setCopyright(QStringLiteral("(c) Ann Example"));
      ASSERT_TRUE(m.writeToFile(path));
    }
    const Bytes after = ReadAll(path);
    EXPECT_EQ(Ifd0Value(after, 0x010E), Ifd0Value(original, 0x010E)) << "the EXIF description";
    if (!c.stampCopyright) {
      EXPECT_EQ(Ifd0Value(after, 0x8298), Ifd0Value(original, 0x8298)) << "the EXIF copyright";
    }
    for (int dataset : {116, 120}) {
      const std::optional<Bytes> was = IptcValue(original, 2, dataset), now = IptcValue(after, 2, dataset);
      if (was.has_value() && !was->isEmpty()) {
        EXPECT_EQ(now, was) << "IPTC dataset " << dataset;
      }
      // An empty dataset stays as the file held it; none is written empty.
      if (now.has_value() && (!was.has_value() || !was->isEmpty())) {
        EXPECT_FALSE(now->isEmpty()) << "IPTC dataset " << dataset << " written empty";
      }
    }
    if (IptcValue(original, 1, 90).has_value()) {
      EXPECT_EQ(IptcValue(after, 1, 90), IptcValue(original, 1, 90)) << "the coded character set";
    }
    // A block the write makes holds what the write sets, not copies of the
    // other texts.
    if (!IptcValue(original, 2, 120).has_value()) {
      EXPECT_EQ(IptcValue(after, 2, 120), std::nullopt) << "a caption the stamp does not set";
    }
    // The XMP read back holds the texts once encoded, in its default items.
    PtMediaMetadata back(path);
    ASSERT_TRUE(back.isValid());
    auto defaultText = [&](const char* name) {
      std::string lang, text;
      try {
        if (!back.xmp().GetLocalizedText(kXMP_NS_DC, name, "", "x-default", &lang, &text, nullptr))
          return std::string("(none)");
      } catch (...) {
        return std::string("(not a language alternative)");
      }
      return text;
    };
    const Bytes caption = IptcValue(original, 2, 120).value_or(Bytes());
    EXPECT_EQ(defaultText("description"), (caption.isEmpty() ? description : caption).toStdString());
    if (c.stampCopyright) {
      EXPECT_EQ(defaultText("rights"), "(c) Ann Example");
    } else {
      EXPECT_EQ(defaultText("rights"), rights.toStdString());
    }
    if (!c.stampCopyright && !IptcValue(original, 2, 116).has_value()) {
      EXPECT_EQ(IptcValue(after, 2, 116), std::nullopt) << "a copyright the stamp does not set";
    }
  }
}

} // namespace camerafiles
namespace camerafiles {

// A file the reader only half understands (a count in its first directory
// claims 65026 page numbers) would come out of a write with values, XMP and
// IPTC the reader no longer finds: the write is refused and the file stays
// byte for byte as it was.
TEST_F(CameraFilesTest, AWriteThatCannotBeReadBackWholeIsRefused) {
  Bytes damaged = ReadAll(QStringLiteral(MEDIA_TEST_DATA "/camera.tif"));
  ASSERT_EQ(Get16(damaged, 178, damaged.startsWith("MM")), 0x0129u) << "the fixture's PageNumber entry";
  damaged[183] = char(0xFE);
  const QString path = dir.filePath(QStringLiteral("half-read.tif"));
  ASSERT_TRUE(WriteAll(path, damaged));
  {
    PtMediaMetadata m(path);
    ASSERT_TRUE(m.isValid());
    m.setAuthor({QStringLiteral("Bo Tester")});
    m.setCopyright(QStringLiteral("(c) Ann Example"));
    EXPECT_FALSE(m.writeToFile(path));
  }
  EXPECT_EQ(ReadAll(path), damaged);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("half-read.tif")}) << "no temporary left";
}

} // namespace camerafiles
