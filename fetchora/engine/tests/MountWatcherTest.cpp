// MountWatcherTest.cpp - the watcher of cards mounted where the desktop mounts removable media.
#include "fetchora/engine/PtMountWatcher.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

void WriteTable(const QString& path, const char* text)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text);
}

// A card mounted below the user's media folder is told once; a mount
// elsewhere, or the same table read again, is not; the card's unmount is.
TEST(MountWatcher, ACardMountedOrUnmountedBelowTheMediaFoldersIsTold)
{
  QTemporaryDir dir;
  const QString table = dir.path() + QStringLiteral("/mountinfo");
  const char* base = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                     "30 22 0:40 / /media rw - tmpfs tmpfs rw\n";
  WriteTable(table, base);
  PtMountWatcher watcher(table, {"/media/ann", "/run/media/ann"});
  int told = 0;
  QObject::connect(&watcher, &PtMountWatcher::mountsChanged, [&] { ++told; });
  EXPECT_TRUE(watcher.mounts().empty());
  EXPECT_FALSE(watcher.recheck());

  WriteTable(table, (std::string(base) + "31 30 0:41 / /proc/fs rw - proc proc rw\n").c_str());
  EXPECT_FALSE(watcher.recheck());
  EXPECT_EQ(told, 0);

  WriteTable(table, (std::string(base) + "40 30 8:17 / /media/ann/ROAD\\040CARD rw - vfat /dev/sdb1 rw\n").c_str());
  EXPECT_TRUE(watcher.recheck());
  EXPECT_EQ(told, 1);
  EXPECT_EQ(watcher.mounts(), std::vector<std::string>{"/media/ann/ROAD CARD"});
  EXPECT_FALSE(watcher.recheck());
  EXPECT_EQ(told, 1);

  WriteTable(table, base);
  EXPECT_TRUE(watcher.recheck());
  EXPECT_EQ(told, 2);
  EXPECT_TRUE(watcher.mounts().empty());
}

// The process's own mount table can be watched (the kernel's notice is
// what the GUI thread waits for).
TEST(MountWatcher, TheProcesssMountTableIsWatched)
{
  PtMountWatcher watcher;
  EXPECT_FALSE(watcher.recheck());
}

} // namespace
