//===- application/shell/ShellHooks.h - What the shell has saved --------===//
//
// The shell saves, at fixed moments, data whose owners lie above it: the
// Keywords panel's keyword set (by the preferences' flush timer and at
// exit), the Metadata panel's field choices (at exit), the queued
// metadata edits (at exit, before the core stops) and the Inspector's
// panel registry (at exit). Each owner registers its saver under its kind
// when installed; one writer each:
//
//   ShellSave::kKeywordSet            panels/KeywordModel
//   ShellSave::kMetadataFieldChoices  metadatapanel/MetadataPreferences
//   ShellSave::kPendingEdits          dialogs/OperationDialogs
//   ShellSave::kPanelRegistry         panels/SidePanels
//
// The scripting host, the remote-panel server, the Export panel and the
// favourites are the application's services (ApplicationServices.h).
// The savers may be read from any thread; they run on the main thread.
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

/// What the shell has saved by its owner.
enum class ShellSave : int32_t {
  kKeywordSet = 0,           ///< the keyword set, when it has unsaved changes
  kMetadataFieldChoices = 1, ///< the metadata field choices
  kPendingEdits = 2,         ///< the queued metadata edits
  kPanelRegistry = 3,        ///< the Inspector's panel registry settings
};

/// Saves one kind of data.
using ShellSaver = void (*)();

/// Registers the owner's saver of the kind; null for none.
void SetShellSaver(ShellSave kind, ShellSaver saver);
/// The saver of the kind; null for none.
ShellSaver GetShellSaver(ShellSave kind);
/// Runs the saver of the kind; nothing without one.
void RunShellSaver(ShellSave kind);

} // namespace KelvraUI

#endif
