// VolumeScanTest.cpp - mounts, DCF folders, listings and text conversion of the volume source.
#include "fetchora/engine/volumescan/VolumeScan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace VolumeScan;

namespace {

// Runs the volume source against mountinfo text in memory and against small folder trees built on
// disk. TempDir makes a fresh folder under /tmp for one test and removes the whole tree when it
// goes out of scope; its helpers take paths relative to that folder. Tests that list files first
// build the tree, parents before children, then compare the returned entries by index, which
// relies on the listing's fixed name order.
struct TempDir {
  TempDir()
  {
    char pattern[] = "/tmp/volumescanXXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  void dir(const std::string& rel) const { ::mkdir((path + "/" + rel).c_str(), 0755); }
  // The temporary stream closes at the end of the statement, so the one-byte file is complete
  // before it is listed.
  void file(const std::string& rel) const { std::ofstream(path + "/" + rel) << "x"; }
  std::string path;
};

TEST(VolumeScan, DcfFolderNames)
{
  // 100CANON sits exactly at the minimum of eight characters.
  for (const char* good : {"100TEST01", "100CANON", "999_PANA", "100ABCDE", "123abc_1"})
    EXPECT_TRUE(IsDcfFolderName(good)) << good;
  // 099CANON falls below 100, 100CANO is one character short, and the space and the hyphen are
  // outside the allowed set.
  for (const char* bad : {"099CANON", "10CANON", "100CANO", "100CAN ON", "ABCDEFGH", "100CA-ON", ""})
    EXPECT_FALSE(IsDcfFolderName(bad)) << bad;
}

TEST(VolumeScan, MountsBelowTheUsersMediaFolders)
{
  // The lines left out are another user's card, the root /media/ann itself, annex, which only
  // shares the root's first letters, and a point with a ".." component. My\040Card must come back
  // with a real space.
  const std::string info =
      "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "40 22 8:17 / /media/ann/CARD rw - vfat /dev/sdb1 rw\n"
      "41 22 8:18 / /media/ann/My\\040Card rw - vfat /dev/sdb2 rw\n"
      "42 22 8:19 / /media/bob/OTHER rw - vfat /dev/sdc1 rw\n"
      "43 22 8:20 / /run/media/ann/DISK rw - exfat /dev/sdd1 rw\n"
      "44 22 8:21 / /media/ann rw - tmpfs none rw\n"
      "45 22 8:22 / /media/annex/X rw - vfat /dev/sde1 rw\n"
      "46 22 8:23 / /media/ann/../etc rw - vfat /dev/sdf1 rw\n"
      "broken line\n";
  const std::vector<std::string> mounts = MountsBelow(info, {"/media/ann", "/run/media/ann"});
  EXPECT_EQ(mounts, (std::vector<std::string>{"/media/ann/CARD", "/media/ann/My Card", "/run/media/ann/DISK"}));
}

TEST(VolumeScan, ListsDcfFoldersAndTheirMedia)
{
  TempDir card;
  card.dir("DCIM");
  card.dir("DCIM/100TEST01");
  card.dir("DCIM/101TEST");
  card.dir("DCIM/MISC");
  card.file("DCIM/100TEST01/IMG_0001.JPG");
  card.file("DCIM/100TEST01/MVI_0002.MOV");
  card.file("DCIM/100TEST01/.hidden.JPG");
  card.file("DCIM/MISC/notes.txt");
  // Lies outside DCIM, so AllMedia must leave it out while Files on the root finds it.
  card.file("top.wav");
  ::symlink("/etc/passwd", (card.path + "/DCIM/100TEST01/link.JPG").c_str());
  ASSERT_TRUE(HoldsDcfFolder(card.path));
  const std::vector<Entry> dcf = DcfFolders(card.path);
  ASSERT_EQ(dcf.size(), 1u); // 101TEST is one character short
  EXPECT_EQ(dcf[0].name, "100TEST01");
  EXPECT_TRUE(dcf[0].folder);

  // The DCF folders' files only: no hidden file, no link, nothing from MISC.
  const std::vector<Entry> media = AllMedia(card.path);
  ASSERT_EQ(media.size(), 2u);
  EXPECT_EQ(media[0].name, "IMG_0001.JPG");
  EXPECT_EQ(media[0].itemType, 1);
  EXPECT_EQ(media[1].itemType, 4);
  const std::vector<Entry> top = Files(card.path);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].itemType, 2);

  // Without DCF folders the whole volume is walked; links are not followed.
  TempDir stick;
  stick.dir("a");
  stick.dir("a/b");
  stick.file("a/b/clip.mp4");
  stick.file("a/doc.pdf");
  ::symlink(card.path.c_str(), (stick.path + "/card").c_str());
  // Inside a, b sorts before doc.pdf, so clip.mp4 comes out first although it lies deeper. The
  // walk keeps files of kind 0 too.
  const std::vector<Entry> all = AllMedia(stick.path);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "clip.mp4");
  EXPECT_EQ(all[0].itemType, 4);
  EXPECT_EQ(all[1].itemType, 0);
}

TEST(VolumeScan, PathsAndTexts)
{
  for (const char* good : {"/", "/media/ann/CARD", "/a b/c"})
    EXPECT_TRUE(IsCleanAbsolutePath(good)) << good;
  // "//a" and "/a/" fail through an empty part, "/.." through its only part.
  for (const char* bad : {"", "media", "/a/../b", "/a/./b", "//a", "/a/", "/.."})
    EXPECT_FALSE(IsCleanAbsolutePath(bad)) << bad;

  std::u16string units;
  ASSERT_TRUE(ToUtf16("Caf\xC3\xA9 \xF0\x9F\x93\xB7", units));
  EXPECT_EQ(units, u"Caf\u00E9 \U0001F4F7");
  std::string back;
  ASSERT_TRUE(ToUtf8(units.c_str(), back));
  EXPECT_EQ(back, "Caf\xC3\xA9 \xF0\x9F\x93\xB7");
  // In turn: a sequence cut short, an overlong slash, the surrogate U+D800, a byte that cannot
  // start a sequence, and a cut three-byte sequence after a good letter.
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xFF", "a\xE2\x82"})
    EXPECT_FALSE(ToUtf16(bad, units)) << bad;
  // A high surrogate must be followed by a low one, and the letter a is not.
  const char16_t lone[] = {0xD800, 'a', 0};
  EXPECT_FALSE(ToUtf8(lone, back));

  // Each byte outside a well-formed sequence shows as one U+FFFD.
  const struct {
    const char* name;
    const char* shown;
  } kShown[] = {{"IMG_\xE9t\xE9.JPG", "IMG_\xEF\xBF\xBDt\xEF\xBF\xBD.JPG"},
                {"Caf\xC3\xA9", "Caf\xC3\xA9"},
                {"a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
                {"\xC0\xAFx", "\xEF\xBF\xBD\xEF\xBF\xBDx"},
                {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}};
  for (const auto& c : kShown)
    EXPECT_EQ(Shown(c.name), c.shown) << c.name;
}

// A file or folder whose name is not UTF-8 is listed by its bytes and shown
// with U+FFFD.
TEST(VolumeScan, FilesNamedInOtherBytesAreListed)
{
  TempDir card;
  card.dir("DCIM");
  card.dir("DCIM/100TEST01");
  card.dir("DCIM/100TEST01/\xFFsub");
  card.file("DCIM/100TEST01/IMG_\xE9t\xE9.JPG");
  card.file("DCIM/100TEST01/\xFFsub/IMG_0001.JPG");
  const std::vector<Entry> media = AllMedia(card.path);
  ASSERT_EQ(media.size(), 1u); // the DCF folder's own files
  EXPECT_EQ(media[0].name, "IMG_\xE9t\xE9.JPG");
  EXPECT_EQ(media[0].path, card.path + "/DCIM/100TEST01/IMG_\xE9t\xE9.JPG");
  EXPECT_EQ(media[0].shown, "IMG_\xEF\xBF\xBDt\xEF\xBF\xBD.JPG");
  EXPECT_EQ(media[0].shownPath, card.path + "/DCIM/100TEST01/IMG_\xEF\xBF\xBDt\xEF\xBF\xBD.JPG");
  EXPECT_EQ(media[0].itemType, 1);
  // Folders leaves out the JPG beside it, so index 0 is the \xFF folder.
  const std::vector<Entry> folders = Folders(card.path + "/DCIM/100TEST01");
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].shown, "\xEF\xBF\xBDsub");
  // Below such a folder every path is shown whole.
  const std::vector<Entry> inside = Files(folders[0].path);
  ASSERT_EQ(inside.size(), 1u);
  // The path keeps the raw \xFF, by which the file is opened; only shownPath carries the
  // replacement.
  EXPECT_EQ(inside[0].path, card.path + "/DCIM/100TEST01/\xFFsub/IMG_0001.JPG");
  EXPECT_EQ(inside[0].shownPath, card.path + "/DCIM/100TEST01/\xEF\xBF\xBDsub/IMG_0001.JPG");
}

} // namespace
