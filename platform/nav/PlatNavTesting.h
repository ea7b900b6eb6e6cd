//===- platform/nav/PlatNavTesting.h - Driving the file dialogs -----------===//
//
// How tests drive the file dialogs of platform/nav/PlatNav.h: a hook called
// with the dialog once it shows, and the dialog's widgets worked as a user
// would. Only the tests include it, besides the file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_NAV_PLATNAVTESTING_H
#define PLATFORM_NAV_PLATNAVTESTING_H

#include "platform/nav/PlatNav.h"

namespace plat::nav {

/// Tests: called with the QFileDialog (as a QWidget*) once it shows.
using ShownHook = void (*)(void* dialog, void* userData);
void SetShownHookForTesting(ShownHook hook, void* userData);

// Tests: driving the shown dialog (the hook's argument) through its widgets.
/// Types the name into the dialog's file-name field.
void TypeFileNameForTesting(void* dialog, const std::string& name);
/// Clicks the button box's accept (Open, Save, Choose) or cancel button;
/// false when there is none or it is disabled.
bool ClickButtonForTesting(void* dialog, bool accept);
/// The names the dialog's list shows in its current folder, once the
/// folder has been read.
std::vector<std::string> ListedNamesForTesting(void* dialog);
void SetDirectoryForTesting(void* dialog, const std::string& folder);
/// Whether the dialog's new-folder button can be pressed.
bool CanMakeNewFolderForTesting(void* dialog);
void ResizeForTesting(void* dialog, int width, int height);
void GetStateForTesting(void* dialog, int* width, int* height, std::string* folder);
/// Where the toolkit's own dialog settings go from now on. The toolkit
/// finds that folder once a process, so a test that gives each case a
/// configuration folder of its own points them there as well.
void SetToolkitSettingsFolderForTesting(const std::string& folder);
/// Answers the next question box that shows (Qt's replace question) with
/// Yes or No, once it shows (within two seconds).
void AnswerNextQuestionForTesting(bool yes);

/// What SetShownHookForTesting sets, which the dialogs call.
extern ShownHook gShownHook;
extern void* gShownData;

} // namespace plat::nav

#endif
