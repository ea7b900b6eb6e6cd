//===- application/shell/ShellStandIns.h - Services not built yet ---------===//
//
// STAND-IN (core services): the limit on cached thumbnails and the
// local-cache switch, which the preference store pushes into the core, are
// plain atomics here until the core reads its own settings.
//
// The rest are the shell's hooks for libraries it cannot link, installed by
// their owners: the keywords panel's keyword set (saved by the flush timer
// and at exit), the favourites model (loaded at start, deleted at exit), the
// metadata panel's field choices and the inspector panel registry (written
// at exit), and the scripting host's staged start and stop.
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
