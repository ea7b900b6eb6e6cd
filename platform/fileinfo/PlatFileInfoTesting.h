//===- platform/fileinfo/PlatFileInfoTesting.h - Driving the File Info dialog ===//
//
// How tests drive the dialog of platform/fileinfo/PlatFileInfo.h through its
// widgets once it shows. Only the tests include it, besides the file that
// implements it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_FILEINFO_PLATFILEINFOTESTING_H
#define PLATFORM_FILEINFO_PLATFILEINFOTESTING_H

#include "platform/fileinfo/PlatFileInfo.h"

namespace plat::fileinfo {

// Tests: the shown dialog, driven through its widgets.
using ShownHook = void (*)(void* dialog, void* userData);
/// Called with the dialog (a QDialog*) once it shows.
void SetShownHookForTesting(ShownHook hook, void* userData);
/// Types TEXT over the field labelled LABEL (the template name's field:
/// an empty label); false when there is none or it is read-only.
bool SetFieldTextForTesting(void* dialog, const std::string& label, const std::string& text);
/// The tab titles, in order.
std::vector<std::string> TabsForTesting(void* dialog);
/// Clicks OK (accept) or Cancel.
void FinishForTesting(void* dialog, bool accept);

/// What SetShownHookForTesting sets, which the dialog calls.
extern ShownHook gShownHook;
extern void* gShownData;

} // namespace plat::fileinfo

#endif
