//===- fetchora/ptplatform/tests/FileUtilsTest.cpp ------------------------===//
//
// Free names, folders along a path, tree removal and copies into folders.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/FileUtils.h"
#include "TestUtil.h"

#include <QDateTime>
#include <QDir>
#include <QString>

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Tests FileUtils against real files in a temporary folder: the search for free names, copies that
// must not overwrite, the making of folders along a path, and tree removal. The take helper asks
// for a free name and then creates that file, so successive calls in one test build on each other.
// Checks look at the disk as well as at return values, since many of the rules concern what must
// not be left behind or touched.
QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string S(const QString& s) { return s.toStdString(); }

// lstat reports on a link itself, not its target. A failure gives -1, which equals no real mode,
// so a missing file fails the comparison.
int modeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// GoogleTest makes a new fixture object for each test, so every test works in its own TempFolder.
class FileUtilsTest : public ::testing::Test {
protected:
  TempFolder tmp;
  QString folder() const { return Q(tmp.path()); }
  // Finds a free name as the download does and takes it.
  std::string take(const QString& name, unsigned int first = 1, bool always = false) {
    // Left empty on purpose: a name passed in here would be tried as the wanted one.
    QString out;
    if (!FileUtils::generateUniqueFileName(folder(), name, out, first, always))
      return "<none>";
    EXPECT_FALSE(Exists(tmp.file(S(out)))) << "the probe was left behind";
    // Creating the file makes the name taken, which is why a repeated call moves on to the next
    // number.
    WriteFile(tmp.file(S(out)), "x");
    return S(out);
  }
};

} // namespace

TEST_F(FileUtilsTest, FreeNames) {
  WriteFile(tmp.file("IMG_0001.JPG"), "original");
  EXPECT_EQ(take("IMG_0001.JPG"), "IMG_0001-1.JPG");
  EXPECT_EQ(take("IMG_0001.JPG"), "IMG_0001-2.JPG");
  EXPECT_EQ(ReadFile(tmp.file("IMG_0001.JPG")), "original");

  EXPECT_EQ(take("free.JPG"), "free.JPG");
  // With always set the number is added although other.JPG is free, and counting starts at 7.
  EXPECT_EQ(take("other.JPG", 7, true), "other-7.JPG");
  EXPECT_EQ(take("README"), "README");
  EXPECT_EQ(take("README"), "README-1");
  EXPECT_EQ(take("archive.tar.gz"), "archive.tar.gz");
  // Only the part after the last dot counts as the extension, so the number lands behind
  // archive.tar.
  EXPECT_EQ(take("archive.tar.gz"), "archive.tar-1.gz");

  // A dangling link takes its name too.
  std::filesystem::create_symlink(tmp.file("nowhere"), tmp.file("link.JPG"));
  EXPECT_EQ(take("link.JPG"), "link-1.JPG");

  // outName carries the wanted name on entry.
  QString out = QStringLiteral("wanted.JPG");
  ASSERT_TRUE(
      FileUtils::generateUniqueFileName(folder(), QStringLiteral("IMG_0001.JPG"), out, 1, false));
  // IMG_0001.JPG is taken, yet the result has no number, because the wanted name was free.
  EXPECT_EQ(S(out), "wanted.JPG");
}

TEST_F(FileUtilsTest, LongStemsAreShortenedToKeepTheNameAt253) {
  // 250 letters and .JPG make 254 characters, which the file system still accepts, so the taken
  // file can be created.
  const std::string stem(250, 's');
  WriteFile(tmp.file(stem + ".JPG"), "x");
  const std::string got = take(Q(stem + ".JPG"));
  EXPECT_EQ(got.size(), 253u);
  // The ending -1.JPG takes 6 of the 253 characters, leaving 247 of the 250 letters.
  EXPECT_EQ(got, std::string(253 - 6, 's') + "-1.JPG");

  // Shortening never splits a surrogate pair (the half would be dropped
  // on disk and the name returned would not be the file's).
  const QString stemWithPair = Q(std::string(248, 'a') + "\xF0\x9F\x98\x80");
  QString out;
  ASSERT_TRUE(FileUtils::generateUniqueFileName(folder(), stemWithPair + ".x", out, 1, true));
  // The stem has 248 letters and a pair, 250 units, and -1.x leaves room for 249. That cut would
  // fall inside the pair, so the whole pair goes and the name has 252 units.
  EXPECT_EQ(S(out), std::string(248, 'a') + "-1.x");
}

TEST_F(FileUtilsTest, FailingSearches) {
  QString out;
  // A missing folder fails at the first exclusive creation.
  EXPECT_FALSE(FileUtils::generateUniqueFileName(Q(tmp.file("missing")), QStringLiteral("a.JPG"),
                                                 out, 1, false));
  // A failed search leaves the name empty, so it cannot be mistaken for a result.
  EXPECT_TRUE(out.isEmpty());
  // Names that would leave the folder are refused.
  for (const char* bad : {"", ".", "..", "../escape.JPG", "sub/x.JPG"}) {
    QString o;
    EXPECT_FALSE(FileUtils::generateUniqueFileName(folder(), QString::fromUtf8(bad), o, 1, false))
        << bad;
  }
  // The return value alone would not show a probe file created outside the folder.
  EXPECT_FALSE(Exists(tmp.path() + "/../escape.JPG"));
  // A name too long for the file system fails rather than being cut.
  const std::string longName(256, 'n');
  EXPECT_FALSE(FileUtils::generateUniqueFileName(folder(), Q(longName), out, 1, false));
}

TEST_F(FileUtilsTest, CopyKeepsBothFilesWhenTheNameIsTaken) {
  const std::string source = tmp.file("card");
  const std::string target = tmp.file("Pictures");
  std::filesystem::create_directory(source);
  std::filesystem::create_directory(target);
  // 3145728 bytes with a changing pattern, so a copy that is cut short or filled with zeros
  // compares unequal.
  std::string photo(3 << 20, '\0');
  for (std::size_t i = 0; i < photo.size(); ++i)
    photo[i] = char(i * 7);
  WriteFile(source + "/IMG_0001.JPG", photo);
  ::setxattr((source + "/IMG_0001.JPG").c_str(), "user.fetchora.test", "v", 1, 0);
  ::chmod((source + "/IMG_0001.JPG").c_str(), 0444);
  // Its content differs from the photo, so an overwrite would show in the comparison below.
  WriteFile(target + "/IMG_0001.JPG", "already here");
  ::chmod((target + "/IMG_0001.JPG").c_str(), 0444);

  QString out;
  ASSERT_TRUE(FileUtils::copyFileIntoTargetFolder(Q(source), QStringLiteral("IMG_0001.JPG"),
                                                  Q(target), out));
  EXPECT_EQ(S(out), "IMG_0001-1.JPG");
  EXPECT_EQ(ReadFile(target + "/IMG_0001.JPG"), "already here");
  EXPECT_EQ(ReadFile(target + "/IMG_0001-1.JPG"), photo);
  // The source has mode 0444, so the copy does not take over the source's permissions.
  EXPECT_EQ(modeOf(target + "/IMG_0001-1.JPG"), 0600);
  char value[4] = {};
  // Some file systems refuse user attributes, and the result of setxattr is not checked. The copy
  // is tested only if the source really holds the 1-byte value.
  if (::getxattr((source + "/IMG_0001.JPG").c_str(), "user.fetchora.test", value, sizeof value) ==
      1) {
    EXPECT_EQ(
        ::getxattr((target + "/IMG_0001-1.JPG").c_str(), "user.fetchora.test", value, sizeof value),
        1);
  }
  EXPECT_EQ(std::filesystem::last_write_time(target + "/IMG_0001-1.JPG"),
            std::filesystem::last_write_time(source + "/IMG_0001.JPG"));

  // out still holds IMG_0001-1.JPG, which would otherwise be passed in as the wanted name.
  out.clear();
  ASSERT_TRUE(FileUtils::copyFileIntoTargetFolder(Q(source), QStringLiteral("IMG_0001.JPG"),
                                                  Q(target), out));
  EXPECT_EQ(S(out), "IMG_0001-2.JPG");

  // Nothing but the three photos: no temporary file stays behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(target))
    ++entries;
  // directory_iterator lists names that begin with a dot too, so a hidden temporary file would
  // raise the count.
  EXPECT_EQ(entries, 3);
}

TEST_F(FileUtilsTest, FailedCopiesLeaveNothing) {
  const std::string target = tmp.file("Pictures");
  std::filesystem::create_directory(target);
  QString out;
  EXPECT_FALSE(FileUtils::copyFileIntoTargetFolder(Q(tmp.path()), QStringLiteral("missing.JPG"),
                                                   Q(target), out));
  EXPECT_FALSE(FileUtils::copyFileIntoTargetFolder(Q(tmp.path()), QStringLiteral("x.JPG"),
                                                   Q(tmp.file("none")), out));
  // A folder under the requested name exists but is not a file that can be copied.
  std::filesystem::create_directory(tmp.file("folder.JPG"));
  out.clear();
  EXPECT_FALSE(FileUtils::copyFileIntoTargetFolder(Q(tmp.path()), QStringLiteral("folder.JPG"),
                                                   Q(target), out));
  // Covers all three failures at once: neither a partial copy nor a reserved name may remain in
  // the target.
  EXPECT_TRUE(std::filesystem::is_empty(target));
}

TEST_F(FileUtilsTest, FoldersAlongAPath) {
  // Only parts followed by a slash are made, so a path to a file yields just its parent folders.
  EXPECT_TRUE(FileUtils::createSubDirectories(Q(tmp.path() + "/a/b/c")));
  EXPECT_TRUE(std::filesystem::is_directory(tmp.file("a/b")));
  EXPECT_FALSE(Exists(tmp.file("a/b/c"))) << "a trailing part is not a folder to make";
  EXPECT_TRUE(FileUtils::createSubDirectories(Q(tmp.path() + "/a/b/c/")));
  EXPECT_TRUE(std::filesystem::is_directory(tmp.file("a/b/c")));
  // Without a slash there is no folder to make, which counts as success.
  EXPECT_TRUE(FileUtils::createSubDirectories(QStringLiteral("plain")));

  WriteFile(tmp.file("file"), "x");
  // A regular file in the middle of the path cannot become a folder, so the call must fail.
  EXPECT_FALSE(FileUtils::createSubDirectories(Q(tmp.path() + "/file/sub/")));

  // Unlike createSubDirectories, this also makes the last part without a trailing slash; the
  // repeated call shows that an existing folder is a success.
  EXPECT_TRUE(FileUtils::mkdirFromAbsPath(Q(tmp.path() + "/m/n/o")));
  EXPECT_TRUE(std::filesystem::is_directory(tmp.file("m/n/o")));
  EXPECT_TRUE(FileUtils::mkdirFromAbsPath(Q(tmp.path() + "/m/n/o")));
  EXPECT_FALSE(FileUtils::mkdirFromAbsPath(Q(tmp.path() + "/file/p")));

  EXPECT_TRUE(FileUtils::isFolderWritable(folder()));
  EXPECT_FALSE(FileUtils::isFolderWritable(Q(tmp.file("missing"))));
}

TEST_F(FileUtilsTest, RemoveDirLeavesHiddenEntriesAndLinks) {
  const std::string outside = tmp.file("outside");
  std::filesystem::create_directories(outside);
  WriteFile(outside + "/keep.txt", "keep");

  const std::string tree = tmp.file("tree");
  std::filesystem::create_directories(tree + "/nested/deeper");
  WriteFile(tree + "/a.txt", "a");
  WriteFile(tree + "/nested/b.txt", "b");
  WriteFile(tree + "/nested/deeper/c.txt", "c");
  FileUtils::removeDir(Q(tree));
  // Everything in this first tree is visible and real, so the folder itself goes as well.
  EXPECT_FALSE(Exists(tree));

  // The second tree mixes removable entries with a hidden file and a link; since those two stay,
  // the tree folder has to stay too.
  std::filesystem::create_directories(tree + "/nested");
  WriteFile(tree + "/nested/b.txt", "b");
  WriteFile(tree + "/.hidden", "h");
  std::filesystem::create_directory_symlink(outside, tree + "/link");
  FileUtils::removeDir(Q(tree));
  EXPECT_TRUE(Exists(tree + "/.hidden"));
  EXPECT_TRUE(Exists(tree + "/link"));
  EXPECT_FALSE(Exists(tree + "/nested"));
  // Following the link would have deleted this file, which lies outside the tree.
  EXPECT_EQ(ReadFile(outside + "/keep.txt"), "keep");

  // A link given as the folder itself is not followed.
  FileUtils::removeDir(Q(tree + "/link"));
  EXPECT_EQ(ReadFile(outside + "/keep.txt"), "keep");
  // An empty and a missing path have no result to compare; the test asks only that the calls
  // return normally.
  FileUtils::removeDir(QString());
  FileUtils::removeDir(Q(tmp.file("missing")));
}

TEST_F(FileUtilsTest, DateStampedAndTemporaryFolders) {
  const QString before =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmm-ss"));
  const QDir stamped = FileUtils::buildDirectoryName(folder(), true);
  const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmm-ss"));
  const QString leaf = stamped.dirName();
  // The clock may move to the next second during the call, so the stamp may match the time taken
  // before or after it.
  EXPECT_TRUE(leaf == before || leaf == after) << S(leaf);
  EXPECT_EQ(S(stamped.path()), tmp.path() + "/" + S(leaf));
  // Without the stamp the given folder comes back unchanged.
  EXPECT_EQ(S(FileUtils::buildDirectoryName(folder(), false).path()), tmp.path());

  QString made, other;
  ASSERT_TRUE(FileUtils::createTemporaryFolder(folder(), made));
  // An empty parent is allowed, and the function then picks the place itself.
  ASSERT_TRUE(FileUtils::createTemporaryFolder(QString(), other));
  EXPECT_NE(made, other);
  // Access for the owner alone; modeOf masks out the file type, so the permission bits compare
  // directly.
  EXPECT_EQ(modeOf(S(made)), 0700);
  EXPECT_EQ(modeOf(S(other)), 0700);
  // This folder was not requested inside tmp, so the test removes it itself.
  FileUtils::removeDir(other);
  EXPECT_FALSE(Exists(S(other)));
}
