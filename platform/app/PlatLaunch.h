//===- platform/app/PlatLaunch.h - Item kinds and display names -----------===//
//
// What the program asks of the desktop about one item: is it a package or
// an application, the name to show for it, and a kind text. Linux desktops
// keep no such catalogue, so the answers come from the item itself:
//
//   package        a folder whose name ends in ".app", ".bundle",
//                  ".framework", ".plugin" or ".kext" (the bundle forms the
//                  program's files come in)
//   application    a ".app" folder, or a ".desktop" entry or a regular file
//                  with an execute bit that starts as an ELF image or a
//                  "#!" script, lying in an application folder
//                  (InApplicationFolder)
//   foreign        such an entry or executable file anywhere else (a
//   program        browsed folder, a card, an archive): never an
//                  application, so that opening it starts nothing unasked
//   display name   the name with ":" shown as "/", less ".localized" on a
//                  folder and less ".app" or ".desktop" on an application;
//                  a foreign program keeps its whole name
//   kind           "Folder", "Application", "Alias" (a symbolic link),
//                  "Volume", "Unix Executable File", "Application
//                  Launcher" (a foreign ".desktop" entry), else the
//                  extension in capitals and " File" ("JPG File"), or
//                  "Document"
//
// Nothing here throws; failures answer the File Manager's codes.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_APP_PLATLAUNCH_H
#define PLATFORM_APP_PLATLAUNCH_H

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs/PlatFS.h"

namespace plat::app {

enum ItemInfoFlags : uint32_t {
  kItemIsPlainFile = 0x1,
  kItemIsPackage = 0x2,
  kItemIsApplication = 0x4,
  kItemIsContainer = 0x8,
  kItemIsAlias = 0x10,
  kItemIsSymlink = 0x20,
  kItemIsInvisible = 0x40,
  kItemIsVolume = 0x200,
  kItemIsForeignProgram = 0x400,
};

/// Whether the file (links followed) is a desktop entry or an executable
/// program outside the application folders: one that opening must not
/// start without the user's say.
bool IsForeignProgram(const std::string& path);

/// Whether CopyItemInfo may find an item of this leaf name and status mode
/// (no folder, no link) an application or another program: only a regular
/// file that is executable or a desktop entry may be one. False: a plain
/// file, whatever its first bytes.
bool MayStartProgram(std::string_view leaf, uint32_t mode);

/// The basic flags of an item (a symbolic link is described, not followed).
int16_t CopyItemInfo(const fs::Ref& item, uint32_t& flags);
int16_t CopyDisplayName(const fs::Ref& item, std::string& name);
int16_t CopyKindString(const fs::Ref& item, std::string& kind);

} // namespace plat::app

#endif
