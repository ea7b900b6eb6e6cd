//===- application/shell/ShellServices.h - Hand-offs to the desktop -------===//
//
// Items handed to the desktop's file manager and default applications, in
// place of the file browser's open and make-visible requests: making an
// item visible opens the folder that holds it in the file manager; opening
// it opens the item in its default application (a folder in the file
// manager). Both go through the desktop's opener (plat::app::OpenItem).
//
// The player-embedding library has no counterpart here: a start answers
// kPlayerLibraryNotStarted and starts nothing, and so does the stop that
// ends it.
//
// Hiding the application minimises its windows: the desktop has no
// hidden state for a program.
//
// Main thread only. Nothing here throws.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_SHELLSERVICES_H
#define APPLICATION_SHELL_SHELLSERVICES_H

#include <cstdint>
#include <vector>

#include "framework/files/CVolEntry.h"
#include "platform/win/PlatWin.h"

class ZFileSpec;

namespace KelvraUI {

/// mode 1 makes the item visible, any other opens it. 0 when the request
/// went out; -43 for a reference to nothing, -600 when no program could
/// be started.
int16_t SendFinderEvent(const Tarvo::FSRef& item, int32_t mode);

/// Asks the file manager to make the file visible (mode 1) or opens it in
/// its default application (other modes); false on any failure.
bool OpenWithFinder(const ZFileSpec& file, int32_t mode);
/// Opens each file in its default application; false when one could not
/// be opened.
bool OpenWithFinder(const std::vector<Tarvo::CString>& paths);

/// Hides the application: every visible window of the program that can
/// be minimised is.
void HideApplication();

/// Shows the item in the file manager. True when the request failed (an
/// exception counts as a failure), false when it went out.
bool ShowInFinder(const ZFileSpec& spec);
bool ShowInFinder(const Tarvo::CVolEntry& entry);

/// The longer side of the largest display, never below 1024.
uint32_t GetLargestDisplayDimension();

/// Makes a window group of the attributes whose parent is the group window
/// is in now, and puts other and then window into it, or window alone when
/// it is the current document's window. The group goes to out (the caller
/// releases it). False, making nothing, when either window is missing.
bool MakeWindowGroup(plat::WindowRef window, plat::WindowRef other, uint32_t attributes,
                     plat::WindowGroupRef* out);

constexpr int32_t kPlayerLibraryNotStarted = -1;
/// Only the first of any number of starts starts the library; answers its
/// start status (0 for the later ones).
int32_t InitializeZPELibrary();
/// One stop ends the library whatever the number of starts; 0 when it was
/// not started.
int32_t TerminateZPELibrary();

} // namespace KelvraUI

#endif
