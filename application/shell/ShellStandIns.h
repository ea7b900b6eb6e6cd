//===- application/shell/ShellStandIns.h - Services not built yet ---------===//
//
// STAND-IN: the least the shell needs of subsystems that do not exist yet.
// Each entry names its owner and goes when that owner lands.
//
//   core services   the limit on cached thumbnails and the local-cache
//                   switch, which the preference store pushes into the
//                   core: plain atomics here until the core reads its own.
//   side panels     the keywords panel's keyword set: the flush timer asks
//                   it to save unsaved changes through this hook (none
//                   until the panel installs one); the favourites model
//                   loads at start and goes at exit through two more.
//   metadata panel  writes its field choices at exit through this hook
//                   (none until the panel installs one).
//   inspector       the inspector panel registry writes its settings at
//                   exit through one more (none until the panels install
//                   it).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_SHELLSTANDINS_H
#define APPLICATION_SHELL_SHELLSTANDINS_H

#include <cstdint>

namespace KelvraUI {

void SetCoreCacheSizeLimit(uint32_t count);
uint32_t GetCoreCacheSizeLimit();
void SetCoreUseLocalCaches(bool on);
bool GetCoreUseLocalCaches();

/// Saves the keyword set when it has unsaved changes.
using KeywordSetSaver = void (*)();
void SetKeywordSetSaver(KeywordSetSaver saver);
KeywordSetSaver GetKeywordSetSaver();

/// Writes the metadata field choices at exit.
using MetadataPreferencesWriter = void (*)();
void SetMetadataPreferencesWriter(MetadataPreferencesWriter writer);
MetadataPreferencesWriter GetMetadataPreferencesWriter();

/// Writes the inspector panel registry's settings at exit.
using PanelRegistrySaver = void (*)();
void SetPanelRegistrySaver(PanelRegistrySaver saver);
PanelRegistrySaver GetPanelRegistrySaver();

/// The favourites model's load at start-up and deletion at exit.
struct FavoritesHooks {
  void (*load)() = nullptr;
  void (*terminate)() = nullptr;
};
void SetFavoritesHooks(const FavoritesHooks& hooks);
FavoritesHooks GetFavoritesHooks();

/// The scripting host's start in stages (0 in Initialize, 1 in RunStart
/// before the first window, 2 after it) and its stop at exit; the program
/// installs them, and without them the application runs no scripts.
struct ScriptingHooks {
  bool (*start)(unsigned long stage) = nullptr;
  void (*stop)() = nullptr;
};
void SetScriptingHooks(const ScriptingHooks& hooks);
ScriptingHooks GetScriptingHooks();

} // namespace KelvraUI

#endif
