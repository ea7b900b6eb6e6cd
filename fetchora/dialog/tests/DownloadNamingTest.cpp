// DownloadNamingTest.cpp - date forms, target folders, new file names, authors and the metadata
// templates of a download.
#include "fetchora/dialog/PtDownloadNaming.h"
#include "fetchora/dialog/PtMetadataTemplates.h"
#include "fetchora/dialog/tests/DialogTestSupport.h"
#include "fetchora/engine/tests/RawTiffBytes.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "platform/fileinfo/PlatFileInfo.h"
#include "platform/fileinfo/PlatFileInfoTesting.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Gives the epoch seconds of a local wall-clock time, the form medium.dateTime holds. The expected
// folder and file names are local dates as well, so they do not depend on the machine's time zone.
long long Seconds(int y, int m, int d, int h = 12, int min = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, min)).toSecsSinceEpoch();
}

// GoogleTest makes a new fixture for each test, so naming and medium start fresh every time.
// Within one test the helpers change naming in place, and what they set stays for the calls that
// follow.
class DownloadNaming : public ::testing::Test {
protected:
  void SetUp() override {
    // The locale token is static and shared by the whole process, so it is saved here and put back
    // in TearDown. Expected texts such as "Mar" are written for en_us.
    token = LocaleSettings::mCurrentLocaleToken;
    LocaleSettings::mCurrentLocaleToken = QStringLiteral("en_us");
    naming.baseFolder = QStringLiteral("/Pictures");
    naming.fixedFolder = naming.baseFolder;
    medium.name = QStringLiteral("IMG_0042.JPG");
    medium.dateTime = Seconds(2008, 3, 15, 14, 32);
  }
  void TearDown() override { LocaleSettings::mCurrentLocaleToken = token; }
  // Leaves naming in ShotDate mode with this form, which later calls for SameAsSubfolder or
  // targetFolder in the same test build on.
  QString folderFor(PtDateForm form) {
    naming.subfolder = PtDownloadNaming::Subfolder::ShotDate;
    naming.subfolderForm = form;
    return naming.targetFolder(medium, today, false);
  }
  // The date form and the number 001 are fixed. customName is overwritten on each call, so leaving
  // it out means an empty custom name and not the one from the call before.
  QString nameFor(PtRenameRule::Kind kind, const QString& custom = QString()) {
    naming.rename.kind = kind;
    naming.rename.form = PtDateForm::yyyymmdd;
    naming.customName = custom;
    return naming.newName(medium, QStringLiteral("001"), today);
  }

  QString token;
  PtDownloadNaming naming;
  PtNamingMedia medium;
  // A fixed day in place of the clock keeps names made from today's date predictable.
  const QDate today{2008, 6, 2};
};

TEST_F(DownloadNaming, ShotDateFoldersFollowTheFormAndTheDayFirstFlag) {
  // dayFirst swaps month and day and leaves the year where it is: yymmdd goes from 08 03 15 to 08
  // 15 03. yyyymmdd is the exception and reads 2008 03 15 either way.
  const struct {
    PtDateForm form;
    const char* monthFirst;
    const char* dayFirst;
  } rows[] = {{PtDateForm::yyyymmdd, "2008 03 15", "2008 03 15"},
              {PtDateForm::yymmdd, "08 03 15", "08 15 03"},
              {PtDateForm::mmddyy, "03 15 08", "15 03 08"},
              {PtDateForm::mmdd, "03 15", "15 03"},
              {PtDateForm::yyyymmmdd, "2008 Mar 15", "2008 15 Mar"},
              {PtDateForm::mmmddyyyy, "Mar 15 2008", "15 Mar 2008"}};
  for (const auto& r : rows) {
    naming.chars.dayFirst = false;
    EXPECT_EQ(folderFor(r.form), QStringLiteral("/Pictures/") + QLatin1String(r.monthFirst));
    naming.chars.dayFirst = true;
    EXPECT_EQ(folderFor(r.form), QStringLiteral("/Pictures/") + QLatin1String(r.dayFirst));
  }
  // A sink's separators: the date's '/' cannot split the path.
  naming.chars = PtNamingChars{QLatin1Char('/'), QLatin1Char('_'), false};
  EXPECT_EQ(folderFor(PtDateForm::yyyymmdd), QStringLiteral("/Pictures/2008_03_15"));
  // The first character joins the parts of a date. Unlike '/', a letter is valid in a folder name
  // and goes through unchanged.
  naming.chars = PtNamingChars{QLatin1Char('d'), QLatin1Char('_'), false};
  EXPECT_EQ(folderFor(PtDateForm::mmdd), QStringLiteral("/Pictures/03d15"));
  // Hours and minutes follow as one block without a separator, and the seconds are dropped:
  // 14:32:50 becomes 1432.
  EXPECT_EQ(PtDateForms::formatWithTime(QDateTime(QDate(2008, 3, 15), QTime(14, 32, 50)),
                                        PtDateForm::yyyymmdd, PtNamingChars()),
            QStringLiteral("2008 03 15 1432"));
}

TEST_F(DownloadNaming, UndatedMediaGoToTodaysFolderWithTheUndatedSuffix) {
  // A dateTime of 0 means undated; the folder then takes the fixture's today, 2 June 2008.
  medium.dateTime = 0;
  EXPECT_EQ(folderFor(PtDateForm::yyyymmdd), QStringLiteral("/Pictures/2008 06 02 (Unknown Dates)"));
  // True as the third argument leaves the suffix out. The mode and form are still those folderFor
  // set on the line before.
  EXPECT_EQ(naming.targetFolder(medium, today, true), QStringLiteral("/Pictures/2008 06 02"));
  // Same as Subfolder Name takes the folder without the suffix.
  EXPECT_EQ(nameFor(PtRenameRule::SameAsSubfolder), QStringLiteral("2008 06 02 001.JPG"));
}

TEST_F(DownloadNaming, FolderNamesThatCannotBeOneComponentLeaveTheBaseFolder) {
  naming.subfolder = PtDownloadNaming::Subfolder::CustomGroups;
  // One outcome serves all the calls below, so each call has to set its fields anew.
  PtFolderOutcome outcome;
  // In CustomGroups mode the folder comes from the medium's own groupFolder. A slash is replaced
  // by an underscore, which keeps the name a single component, so nothing is refused.
  medium.groupFolder = QStringLiteral("a/b");
  EXPECT_EQ(naming.targetFolder(medium, today, false, &outcome), QStringLiteral("/Pictures/a_b"));
  EXPECT_TRUE(outcome.refused.isEmpty());
  for (const char* bad : {"", ".", ".."}) {
    medium.groupFolder = QString::fromLatin1(bad);
    EXPECT_EQ(naming.targetFolder(medium, today, false, &outcome), QStringLiteral("/Pictures")) << bad;
    // refused repeats the rejected name as it was. For the empty name it is therefore empty too,
    // and the fallback shows only in the returned path.
    EXPECT_EQ(outcome.refused, medium.groupFolder);
    EXPECT_FALSE(outcome.tooLong);
  }
  // A zero character would end the name early in file calls that take C strings, turning this one
  // into "a", so it is refused and not replaced.
  medium.groupFolder = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
  EXPECT_EQ(naming.targetFolder(medium, today, false, &outcome), QStringLiteral("/Pictures"));
  EXPECT_FALSE(outcome.refused.isEmpty());
  // 255 bytes fit; 256 (here 128 two-byte letters) never become a shorter name.
  medium.groupFolder = QString(255, QLatin1Char('x'));
  EXPECT_EQ(naming.targetFolder(medium, today, false, &outcome), QStringLiteral("/Pictures/") + medium.groupFolder);
  EXPECT_FALSE(outcome.tooLong);
  // The limit counts encoded bytes and not characters: U+00E9 takes two bytes in UTF-8, so 128 of
  // them make 256, although 128 characters look well within 255.
  medium.groupFolder = QString(128, QChar(0xE9));
  naming.targetFolder(medium, today, false, &outcome);
  EXPECT_TRUE(outcome.tooLong);
  // A fixed folder (Custom Name, Today's Date) is the base or one folder in it.
  naming.subfolder = PtDownloadNaming::Subfolder::Fixed;
  // Fixed mode reads naming.fixedFolder and ignores the overlong groupFolder still set from above.
  naming.fixedFolder = QStringLiteral("/Pictures/Trip");
  EXPECT_EQ(naming.targetFolder(medium, today, false, &outcome), QStringLiteral("/Pictures/Trip"));
  // The first path begins with the base folder yet climbs out of it, the second goes two levels
  // down, and the third is unrelated. Comparing only the beginning of the path would let the first
  // two through.
  for (const char* outside : {"/Pictures/../etc", "/Pictures/a/b", "/etc"}) {
    naming.fixedFolder = QString::fromLatin1(outside);
    EXPECT_EQ(naming.targetFolder(medium, today, false, &outcome), QStringLiteral("/Pictures")) << outside;
    EXPECT_FALSE(outcome.refused.isEmpty());
  }
  naming.fixedFolder = QStringLiteral("/Pictures/") + QString(140, QChar(0x65E5)); // 420 bytes
  naming.targetFolder(medium, today, false, &outcome);
  EXPECT_TRUE(outcome.tooLong);
}

TEST_F(DownloadNaming, RenamePresetsBuildTheNamesOfTheExamples) {
  // Keep returns the name untouched and leaves out the number 001 as well.
  EXPECT_EQ(nameFor(PtRenameRule::Keep), QStringLiteral("IMG_0042.JPG"));
  EXPECT_EQ(nameFor(PtRenameRule::ShotDate), QStringLiteral("2008 03 15 001.JPG"));
  EXPECT_EQ(nameFor(PtRenameRule::CustomName, QStringLiteral("Beach")), QStringLiteral("Beach 001.JPG"));
  // With no custom name, the medium's own name without its extension takes its place.
  EXPECT_EQ(nameFor(PtRenameRule::CustomName), QStringLiteral("IMG_0042 001.JPG"));
  EXPECT_EQ(nameFor(PtRenameRule::ShotDateCustom, QStringLiteral("Beach")),
            QStringLiteral("2008 03 15 Beach 001.JPG"));
  // Here an empty custom name falls away together with its separator, as the date already gives
  // the file a name.
  EXPECT_EQ(nameFor(PtRenameRule::ShotDateCustom), QStringLiteral("2008 03 15 001.JPG"));
  EXPECT_EQ(nameFor(PtRenameRule::CustomShotDate, QStringLiteral("Beach")),
            QStringLiteral("Beach 2008 03 15 001.JPG"));
  EXPECT_EQ(nameFor(PtRenameRule::CustomShotDate), QStringLiteral("2008 03 15 001.JPG"));
  EXPECT_EQ(nameFor(PtRenameRule::Today), QStringLiteral("2008 06 02 001.JPG"));
  // SameAsSubfolder takes its text from the subfolder settings, so these must be set before the
  // call.
  naming.subfolder = PtDownloadNaming::Subfolder::ShotDate;
  naming.subfolderForm = PtDateForm::yyyymmdd;
  EXPECT_EQ(nameFor(PtRenameRule::SameAsSubfolder), QStringLiteral("2008 03 15 001.JPG"));
  // SameAsGroup reads groupName, not the groupFolder used for folders; its slash becomes an
  // underscore in the same way.
  medium.groupName = QStringLiteral("Beach/Day");
  EXPECT_EQ(nameFor(PtRenameRule::SameAsGroup), QStringLiteral("Beach_Day 001.JPG"));
  // advancedName is taken as a finished file name: neither the number nor an extension is added to
  // it.
  medium.advancedName = QStringLiteral("Trip_1.JPG");
  EXPECT_EQ(nameFor(PtRenameRule::Advanced), QStringLiteral("Trip_1.JPG"));
  // Without an extension the name ends in "."; the extension keeps its case.
  medium.name = QStringLiteral("README");
  EXPECT_EQ(nameFor(PtRenameRule::ShotDate), QStringLiteral("2008 03 15 001."));
  EXPECT_EQ(nameFor(PtRenameRule::Keep), QStringLiteral("README"));
  // Only the last dot starts the extension: clip.v1.mov splits into clip.v1 and mov.
  medium.name = QStringLiteral("clip.v1.mov");
  EXPECT_EQ(nameFor(PtRenameRule::CustomName), QStringLiteral("clip.v1 001.mov"));
  // The name separator goes between the parts.
  naming.chars.nameSeparator = QLatin1Char('_');
  // The two separators work at different levels: '-' stands inside the date and '_' between date,
  // custom name and number.
  naming.chars.dateSeparator = QLatin1Char('-');
  medium.name = QStringLiteral("IMG_0042.JPG");
  EXPECT_EQ(nameFor(PtRenameRule::ShotDateCustom, QStringLiteral("Beach")),
            QStringLiteral("2008-03-15_Beach_001.JPG"));
}

// A name's bytes that are not UTF-8 come escaped (U+DC80 + byte) and stay
// so in every name made from it: the copy keeps them.
TEST_F(DownloadNaming, NamesMadeFromANameWithStrayBytesKeepThem) {
  // Each stray byte is held as a lone surrogate, 0xDC00 plus the byte: E9 becomes 0xDCE9 and C7
  // becomes 0xDCC7. A string literal cannot spell such a unit, hence the array, whose closing 0
  // tells fromUtf16 where to stop. One stray byte sits in the base name and one in the extension.
  const char16_t name[] = {'I', 'M', 'G', '_', 0xDCE9, '.', 'J', 'P', 0xDCC7, 0};
  medium.name = QString::fromUtf16(name);
  EXPECT_EQ(nameFor(PtRenameRule::Keep), medium.name);
  const char16_t custom[] = {'I', 'M', 'G', '_', 0xDCE9, ' ', '0', '0', '1', '.', 'J', 'P', 0xDCC7, 0};
  EXPECT_EQ(nameFor(PtRenameRule::CustomName), QString::fromUtf16(custom));
  // The shot date replaces the base name and its stray byte; the one in the extension has to
  // survive.
  const char16_t dated[] = {'2', '0', '0', '8', ' ', '0', '3', ' ', '1', '5',
                            ' ', '0', '0', '1', '.', 'J', 'P', 0xDCC7, 0};
  EXPECT_EQ(nameFor(PtRenameRule::ShotDate), QString::fromUtf16(dated));
}

// A raw file's own shot date names it: a DNG (of the TIFF family) is read
// for its EXIF DateTimeOriginal; a file that gives no date keeps its file
// date.
TEST_F(DownloadNaming, ARawFilesOwnShotDateIsRead) {
  QTemporaryDir dir;
  const QString dng = dir.path() + QStringLiteral("/IMG_0001.DNG");
  QFile f(dng);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The bytes are written with an explicit size because binary TIFF data holds zeros that would
  // end a C string.
  const std::string bytes = RawTiffBytes(nullptr, "2025:06:07 10:11:12");
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  f.close();
  // The fallback lies in another year, so a result of 2027 would show that the file's own date was
  // not read.
  const long long fileDate = Seconds(2027, 1, 1);
  const long long shot = PtDownloadNaming::readShotDate(dng, 0, fileDate);
  // The EXIF text names no time zone and is taken as local time, so the expected value is built
  // from a local QDateTime.
  EXPECT_EQ(shot, QDateTime(QDate(2025, 6, 7), QTime(10, 11, 12)).toSecsSinceEpoch());
  medium.name = QStringLiteral("IMG_0001.DNG");
  medium.dateTime = shot;
  EXPECT_EQ(folderFor(PtDateForm::yyyymmdd), QStringLiteral("/Pictures/2025 06 07"));
  EXPECT_EQ(nameFor(PtRenameRule::ShotDate), QStringLiteral("2025 06 07 001.DNG"));
  // The .DNG extension alone yields no date: the content cannot be read as one, and the third
  // argument comes back unchanged.
  const QString plain = dir.path() + QStringLiteral("/IMG_0002.DNG");
  QFile g(plain);
  ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  g.write("not a raw file");
  g.close();
  EXPECT_EQ(PtDownloadNaming::readShotDate(plain, 0, fileDate), fileDate);
}

TEST(MetadataText, AuthorsSplitAtCommasAndSemicolonsAndTheSummaryJoinsThem) {
  // Pieces are trimmed and empty ones dropped: the double comma and the trailing blank give
  // nothing, leaving two authors.
  const QStringList authors = PtMetadataText::splitAuthors(QStringLiteral(" Author 1; Author 2,, "));
  EXPECT_EQ(authors, (QStringList{QStringLiteral("Author 1"), QStringLiteral("Author 2")}));
  // U+FF1B is the full-width semicolon of East Asian text, which separates authors too.
  EXPECT_EQ(PtMetadataText::splitAuthors(QString::fromUtf16(u"A\uFF1BB")),
            (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  EXPECT_EQ(PtMetadataText::basicSummary(authors, QString()), QStringLiteral("Author 1, Author 2"));
  EXPECT_EQ(PtMetadataText::basicSummary({}, QStringLiteral("Copyright 2008")),
            QStringLiteral("Copyright 2008"));
  EXPECT_EQ(PtMetadataText::basicSummary(authors, QStringLiteral("C")),
            QStringLiteral("Author 1, Author 2, C"));
  EXPECT_EQ(PtMetadataText::basicSummary({}, QString()), QString());
}

TEST(MetadataTemplates, TemplatesAreTheReadableXmpFilesOfTheFolder) {
  QTemporaryDir dir;
  {
    // A folder that cannot be made: no framework.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  // No folder can be made beneath a plain file, whatever rights the user has, so the failure does
  // not depend on permissions.
  PtMetadataTemplates::setFolderForTest(dir.path() + QStringLiteral("/file/none"));
  // A leftover entry shows that enumerate empties the list even when it fails.
  QStringList names{QStringLiteral("stale")};
  EXPECT_FALSE(PtMetadataTemplates::enumerate(names));
  EXPECT_TRUE(names.isEmpty());
  // A missing one is made for the user.
  PtMetadataTemplates::setFolderForTest(dir.path() + QStringLiteral("/new"));
  ASSERT_TRUE(PtMetadataTemplates::enumerate(names));
  // Custom Metadata is listed even when the folder has only just been made.
  EXPECT_EQ(names, QStringList{QStringLiteral("Custom Metadata")});
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_FALSE(QFile::permissions(dir.path() + QStringLiteral("/new")) & others) << "the user's own";
  PtMetadataTemplates::setFolderForTest(dir.path());
  // ASSERT_TRUE returns from the enclosing function, here only the lambda, and so requires it to
  // return nothing.
  const auto write = [&](const char* name, const QByteArray& text) {
    QFile f(dir.path() + QLatin1Char('/') + QString::fromUtf8(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  const QByteArray good = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                          "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:rights>"
                          "<rdf:Alt><rdf:li xml:lang=\"x-default\">Studio</rdf:li></rdf:Alt>"
                          "</dc:rights></rdf:Description></rdf:RDF></x:xmpmeta>";
  write("Studio.xmp", good);
  write("Broken.xmp", "<x:xmpmeta><rdf:RDF><unclosed");
  write(".hidden.xmp", good);
  write("notes.txt", good);
  ASSERT_TRUE(PtMetadataTemplates::enumerate(names));
  // File names decide what is listed, not contents, so Broken appears although it cannot be
  // parsed. The hidden file and the .txt are left out, and Custom Metadata follows the sorted
  // names instead of being sorted among them.
  EXPECT_EQ(names, (QStringList{QStringLiteral("Broken"), QStringLiteral("Studio"), QStringLiteral("Custom Metadata")}));
  char* xmp = nullptr;
  // On success presetXmp returns 1 and hands over a text that the caller gives back with
  // fiRelease.
  ASSERT_EQ(PtMetadataTemplates::presetXmp(QStringLiteral("Studio"), &xmp), 1);
  EXPECT_EQ(QByteArray(xmp), good);
  PtMetadataTemplates::fiRelease(xmp);
  for (const char* refused : {"Broken", ".hidden", "../Studio", "missing", ""}) {
    // A made-up non-null pointer shows that a refusal sets the result to null; it is never
    // dereferenced.
    xmp = reinterpret_cast<char*>(1);
    EXPECT_EQ(PtMetadataTemplates::presetXmp(QString::fromLatin1(refused), &xmp), 0) << refused;
    EXPECT_EQ(xmp, nullptr);
  }
  PtMetadataTemplates::setFolderForTest(QString());
}

// What the File Info dialog's user does, once it shows.
struct FileInfoUser {
  std::vector<std::pair<std::string, std::string>> typed; // label ("": template name), text
  bool accept = true;
  // A static function, so that it fits a hook that takes a plain function and a data pointer. The
  // fields are filled before the dialog is finished, since finishing it settles the result.
  static void Act(void* dialog, void* data) {
    auto* user = static_cast<FileInfoUser*>(data);
    for (const auto& [label, text] : user->typed)
      plat::fileinfo::SetFieldTextForTesting(dialog, label, text);
    plat::fileinfo::FinishForTesting(dialog, user->accept);
  }
};

TEST(MetadataTemplates, TheFileInfoDialogHandsBackItsPacketAndKeepsANamedTemplate) {
  DialogTestApp();
  QTemporaryDir dir;
  PtMetadataTemplates::setFolderForTest(dir.path());
  const char* studio = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                       "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                       "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:rights>"
                       "<rdf:Alt><rdf:li xml:lang=\"x-default\">Studio</rdf:li></rdf:Alt>"
                       "</dc:rights></rdf:Description></rdf:RDF></x:xmpmeta>";
  FileInfoUser user;
  // The hook keeps a pointer to user, so changing user between the calls below changes what the
  // next dialog receives.
  plat::fileinfo::SetShownHookForTesting(&FileInfoUser::Act, &user);
  char* out = reinterpret_cast<char*>(1);

  // Cancelling returns 0 and sets the result to null.
  user.accept = false;
  EXPECT_EQ(PtMetadataTemplates::fiOpenFileInfoDialog("Custom Metadata", nullptr, studio, false, &out), 0);
  EXPECT_EQ(out, nullptr);

  user.accept = true;
  // The empty label stands for the template name: accepting with "Harbour" there also stores the
  // packet as a template of that name.
  user.typed = {{"Description", "Harbour at dawn"}, {"", "Harbour"}};
  ASSERT_EQ(PtMetadataTemplates::fiOpenFileInfoDialog("Custom Metadata", nullptr, studio, false, &out), 1);
  ASSERT_NE(out, nullptr);
  // QByteArray makes its own copy, so the text can be released while packet is still needed below.
  const QByteArray packet(out);
  PtMetadataTemplates::fiRelease(out);
  EXPECT_TRUE(packet.contains("Harbour at dawn"));
  EXPECT_TRUE(packet.contains(">Studio<")) << "what the dialog was given stays";
  QStringList names;
  ASSERT_TRUE(PtMetadataTemplates::enumerate(names));
  EXPECT_EQ(names, (QStringList{QStringLiteral("Harbour"), QStringLiteral("Custom Metadata")}));
  char* kept = nullptr;
  ASSERT_EQ(PtMetadataTemplates::presetXmp(QStringLiteral("Harbour"), &kept), 1);
  // The stored template matches the returned packet byte for byte.
  EXPECT_EQ(QByteArray(kept), packet);
  PtMetadataTemplates::fiRelease(kept);

  // Read-only: nothing typed takes, no template is kept.
  user.typed = {{"Description", "Changed"}, {"", "Other"}};
  // Accepting a read-only dialog still returns 1 with a packet that has to be released; only the
  // typed text is missing from it.
  ASSERT_EQ(PtMetadataTemplates::fiOpenFileInfoDialog("Harbour", nullptr, packet.constData(), true, &out), 1);
  EXPECT_FALSE(QByteArray(out).contains("Changed"));
  PtMetadataTemplates::fiRelease(out);
  EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/Other.xmp")));
  // A name that would leave the folder keeps nothing.
  EXPECT_FALSE(PtMetadataTemplates::addTemplate(QStringLiteral("../escape"), "x"));
  // Custom Metadata is the entry enumerate adds by itself, so no template may take that name.
  EXPECT_FALSE(PtMetadataTemplates::addTemplate(QStringLiteral("Custom Metadata"), "x"));

  // The hook points at a local variable, so it must be removed before the test ends.
  plat::fileinfo::SetShownHookForTesting(nullptr, nullptr);
  PtMetadataTemplates::setFolderForTest(QString());
}

// Reads one tag of a file with exiftool; empty when it is not installed.
QString ExifTool(const QStringList& args) {
  if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
    return QString();
  QProcess p;
  p.start(QStringLiteral("exiftool"), args);
  // -1 waits without a time limit; the trimming below drops the line end that exiftool prints.
  p.waitForFinished(-1);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(MetadataStamp, BasicMetadataWritesTheAuthorsIntoTheCopyOnly) {
  // Without exiftool the helper returns an empty string and the comparisons would fail for the
  // wrong reason, so the test is skipped.
  if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
    GTEST_SKIP() << "exiftool is not installed";
  QTemporaryDir dir;
  const QString original = dir.path() + QStringLiteral("/IMG_0001.JPG");
  const QString copy = dir.path() + QStringLiteral("/copy.JPG");
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(original, "JPG"));
  ASSERT_TRUE(QFile::copy(original, copy));
  QFile in(original);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  // The original's bytes are kept from before the stamp; the file is closed here and reopened
  // later, so that the second reading starts at the beginning again.
  const QByteArray before = in.readAll();
  in.close();

  PtMetadataChoice choice;
  choice.kind = PtMetadataChoice::Basic;
  choice.authors = PtMetadataText::splitAuthors(QStringLiteral("Author 1;Author 2"));
  choice.preserveFileName = true;
  // The first argument is the file to write into, the second the name to preserve. The copy is
  // called copy.JPG, so the preserved name can only come from the second.
  EXPECT_EQ(choice.stamp(copy, QStringLiteral("IMG_0001.JPG")), PtStamp::Written);
  // -s3 prints the bare value without the tag name, and exiftool joins list entries with ", ".
  EXPECT_EQ(ExifTool({QStringLiteral("-s3"), QStringLiteral("-XMP-dc:Creator"), copy}),
            QStringLiteral("Author 1, Author 2"));
  EXPECT_EQ(ExifTool({QStringLiteral("-s3"), QStringLiteral("-XMP-xmpMM:PreservedFileName"), copy}),
            QStringLiteral("IMG_0001.JPG"));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), before);

  // None without the preserved name writes nothing; a file without readable
  // metadata is left alone.
  choice.kind = PtMetadataChoice::None;
  choice.preserveFileName = false;
  EXPECT_EQ(choice.stamp(copy, QStringLiteral("IMG_0001.JPG")), PtStamp::Nothing);
  const QString text = dir.path() + QStringLiteral("/notes.JPG");
  QFile t(text);
  ASSERT_TRUE(t.open(QIODevice::WriteOnly));
  t.write("not a picture");
  t.close();
  choice.kind = PtMetadataChoice::Basic;
  // Failed is kept apart from Nothing: metadata was asked for here, but the content is no JPEG in
  // spite of its extension.
  EXPECT_EQ(choice.stamp(text, QStringLiteral("notes.JPG")), PtStamp::Failed);
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  EXPECT_EQ(t.readAll(), QByteArray("not a picture"));
}

// A copy named in bytes that are not UTF-8 (as a Latin-1 camera names it)
// takes the chosen metadata into the file of those bytes; the
// preserved name keeps its bytes, each written \xE9, and a name that is
// UTF-8 is preserved as it is.
TEST(MetadataStamp, NamesInOtherBytesTakeTheirMetadataAndKeepTheirBytes) {
  if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
    GTEST_SKIP() << "exiftool is not installed";
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const QString plain = dir.path() + QStringLiteral("/plain.JPG");
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(plain, "JPG"));
  // POSIX rename takes the bytes as they are, which a name outside UTF-8 needs. Each hex escape
  // ends where it should, as neither 't' nor '.' is a hex digit.
  ASSERT_EQ(::rename(plain.toStdString().c_str(), (folder + "/IMG_\xE9t\xE9.JPG").c_str()), 0);
  // The same name as Qt text, with each E9 byte held as U+DCE9.
  const QString odd = QStringLiteral("IMG_") + QChar(0xDCE9) + QStringLiteral("t") + QChar(0xDCE9);
  PtMetadataChoice choice;
  choice.kind = PtMetadataChoice::Basic;
  choice.authors = {QStringLiteral("Ann Road")};
  choice.preserveFileName = true;
  ASSERT_EQ(choice.stamp(dir.path() + QLatin1Char('/') + odd + QStringLiteral(".JPG"), odd + QStringLiteral(".JPG")),
            PtStamp::Written);
  // Renaming back gives exiftool a plain name to open, and it succeeds only if the stamped file
  // still carries the same bytes.
  ASSERT_EQ(::rename((folder + "/IMG_\xE9t\xE9.JPG").c_str(), plain.toStdString().c_str()), 0);
  EXPECT_EQ(ExifTool({QStringLiteral("-s3"), QStringLiteral("-XMP-dc:Creator"), plain}), QStringLiteral("Ann Road"));
  EXPECT_EQ(ExifTool({QStringLiteral("-s3"), QStringLiteral("-XMP-xmpMM:PreservedFileName"), plain}),
            QStringLiteral("IMG_\\xE9t\\xE9.JPG"));

  // A backslash is doubled only in a name that also holds a stray byte, so that an escape cannot
  // be mistaken for typed text: a\b with byte FF becomes a\\b\xFF. A name that is all UTF-8 stays
  // as it is, even when it contains \x41 literally.
  const struct {
    QString name;
    QString preserved;
  } names[] = {
      {odd, QStringLiteral("IMG_\\xE9t\\xE9")},
      {QStringLiteral("a\\b") + QChar(0xDCFF), QStringLiteral("a\\\\b\\xFF")},
      {QStringLiteral("caf\u00E9\\x41.JPG"), QStringLiteral("caf\u00E9\\x41.JPG")},
  };
  for (const auto& n : names)
    EXPECT_EQ(PtMetadataChoice::preservedName(n.name), n.preserved) << n.preserved.toStdString();
}

// A turn made in the dialog lands in the copy's orientation, composed with
// the orientation the camera wrote; the pixels stay as they are.
TEST(MetadataStamp, ATurnGoesIntoTheCopysOrientationOnly) {
  if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
    GTEST_SKIP() << "exiftool is not installed";
  QTemporaryDir dir;
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  // EXIF counts 6 as a quarter turn clockwise, 3 as a half and 8 as three quarters. Turning 8 by
  // another 270 degrees gives 540, which is a half turn, so 3. A mirrored value stays mirrored: 2
  // goes to 7 and 5 to 4. A missing tag counts as 1.
  const struct {
    int before; // 0: no orientation tag
    int degrees;
    const char* after;
  } rows[] = {{1, 90, "6"}, {6, 90, "3"}, {1, -90, "8"}, {8, 270, "3"}, {3, 180, "1"},
              {2, 90, "7"}, {5, -90, "4"}, {0, 90, "6"}, {0, -180, "3"}};
  int n = 0;
  for (const auto& r : rows) {
    const QString copy = dir.path() + QStringLiteral("/IMG_%1.JPG").arg(n++);
    ASSERT_TRUE(picture.save(copy, "JPG"));
    // Writing a date first gives every copy an EXIF block, so the rows with 0 test a block that
    // lacks just the orientation.
    ExifTool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
              QStringLiteral("-DateTimeOriginal=2008:03:15 14:05:09"), copy});
    if (r.before != 0)
      ExifTool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                QStringLiteral("-Orientation#=%1").arg(r.before), copy});
    QImageReader plain(copy);
    // Reads the pixels as stored; applying the orientation would turn the image and the two
    // readings could not match.
    plain.setAutoTransform(false);
    const QImage pixels = plain.read();
    EXPECT_TRUE(PtTurnCopy(copy, r.degrees)) << r.before << " " << r.degrees;
    // -n prints the orientation as its number, which is what the table holds.
    EXPECT_EQ(ExifTool({QStringLiteral("-s3"), QStringLiteral("-n"), QStringLiteral("-IFD0:Orientation"), copy}),
              QString::fromLatin1(r.after))
        << r.before << " " << r.degrees;
    QImageReader again(copy);
    again.setAutoTransform(false);
    EXPECT_EQ(again.read(), pixels);
  }
  // No turn, or not a quarter turn, writes nothing.
  const QString copy = dir.path() + QStringLiteral("/IMG_0.JPG");
  // The file exists from the first row, so false comes from the angle and not from a missing file.
  // A full turn of 360 counts as none, and 45 has no orientation value, since those cover only
  // quarter turns and mirror images.
  EXPECT_FALSE(PtTurnCopy(copy, 0));
  EXPECT_FALSE(PtTurnCopy(copy, 360));
  EXPECT_FALSE(PtTurnCopy(copy, 45));
}

} // namespace
