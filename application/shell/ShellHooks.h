//===- application/shell/ShellHooks.h - Hooks the shell calls ----------===//
//
// The shell's hooks for libraries it cannot link, installed by
// their owners: the keywords panel's keyword set (saved by the flush timer
// and at exit), the queued metadata edits (written at exit), the favourites model (loaded at start, deleted at exit), the
// metadata panel's field choices and the inspector panel registry (written
// at exit), the scripting host's staged start and stop, the remote-panel
// server's start, notices and stop, and the Export panel's first load and
// its progress window's end.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_SHELLHOOKS_H
#define APPLICATION_SHELL_SHELLHOOKS_H

#include <cstdint>

#include "application/shell/ShellDocument.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "framework/text/CString.h"

namespace KelvraUI {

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

/// Writes the queued metadata edits at exit, before the core stops.
using PendingEditsWriter = void (*)();
void SetPendingEditsWriter(PendingEditsWriter writer);
PendingEditsWriter GetPendingEditsWriter();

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
  /// A "tovikkelvra:" or "kelvra:" URL given to the program, through the
  /// scripts' link handlers: the node URI to open (empty: open nothing).
  Tarvo::CString (*resolveLinkUrl)(const Tarvo::CString& url) = nullptr;
};
void SetScriptingHooks(const ScriptingHooks& hooks);
ScriptingHooks GetScriptingHooks();

/// The remote-panel server: the favourites node after the core has
/// started, the link in RunStart, the notices to its clients and the
/// steps of the exit. Without them there is no server.
struct RemotePanelHooks {
  void (*registerFavorites)() = nullptr;
  void (*start)() = nullptr;
  /// The colour label names may have changed.
  void (*broadcastPreferences)() = nullptr;
  /// Around a purge of the whole thumbnail cache: pauseAll before it,
  /// notifyPurgeAll after it, resumeAll instead when it failed.
  void (*pauseAll)() = nullptr;
  void (*notifyPurgeAll)() = nullptr;
  void (*resumeAll)() = nullptr;
  void (*terminate)() = nullptr;
  void (*notifyQuit)() = nullptr;
  void (*stopLink)() = nullptr;
  /// A browser window hands its folder and selection back to the program
  /// whose messaging id is hostId.
  void (*selectItems)(const KelvraCore::KelvraNodeRef& folder, const KelvraCore::NodeList& selection,
                      const Tarvo::CString& hostId) = nullptr;
};
void SetRemotePanelHooks(const RemotePanelHooks& hooks);
RemotePanelHooks GetRemotePanelHooks();

/// The Export panel's part of the start and of the close: loading the
/// export services of a browser document's window once per user (its
/// Export pane made and its movie loaded), and closing and deleting the
/// export progress window when the application closes. Without them
/// neither happens.
struct ExportHooks {
  void (*loadServices)(ShellDocument* browserDocument) = nullptr;
  void (*deleteProgressWindow)() = nullptr;
};
void SetExportHooks(const ExportHooks& hooks);
ExportHooks GetExportHooks();

} // namespace KelvraUI

#endif
