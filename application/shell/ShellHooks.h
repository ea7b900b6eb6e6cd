//===- application/shell/ShellHooks.h - Hooks the shell calls ----------===//
//
// The shell's hooks for libraries it cannot link, installed by their
// owners: the keywords panel's keyword set (saved by the flush timer and
// at exit), the queued metadata edits (written at exit), the metadata
// panel's field choices and the inspector panel registry (written at
// exit). The scripting host, the remote-panel server, the Export panel and
// the favourites are the application's services (ApplicationServices.h).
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

} // namespace KelvraUI

#endif
